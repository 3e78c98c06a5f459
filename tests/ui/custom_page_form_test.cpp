/*
 * Works the custom page form as a user would and checks what it shows and what it hands back. A
 * DriverState goes in through showSettings, clicks and keys change the form, and takeSettings
 * writes the result into the state. In between, onChanged counts the changes the form reports.
 * Lengths are millimetres in the state and in the boxes' values; only the boxes' text follows the
 * chosen unit.
 */
#include "ui/custom_page_form.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "qt_test_support.h"
#include "ui/metric_number_box.h"

namespace vz {
namespace {

// A cut sheet of 600 x 900 mm. Sheet, ink set 2 and dot style 3 are set explicitly so that the
// tests can see the form pick them up and later change them.
DriverState sheetState() {
    DriverState state;
    state.setDeviceDefaults();
    state.setRollMedia(false);
    state.setInkSet(2);
    state.setDotStyle(3);
    state.setMediaWidth(600.0f);
    state.setMediaLength(900.0f);
    return state;
}

// The item is scrolled into sight first, since its rectangle is in viewport coordinates and a
// click outside the viewport would miss it. The ASSERT leaves only this helper, not the calling
// test.
void clickSize(QListWidget* list, const char* name) {
    QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->scrollToItem(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
}

// A base is constructed before the members of the derived struct, so Qt is running before Form
// creates its widget. As a member after the form it would start too late.
struct QtStarted {
    QtStarted() { test::startQt(); }
};
struct Form : QtStarted {
    CustomPageForm form;
    template <typename T>
    T* child(const char* name) {
        return test::child<T>(form, name);
    }
};

TEST(CustomPageFormWindow, PageSizeLikeAUser) {
    Form f;
    DriverState state = sheetState();
    int changes = 0;
    // Set before showSettings, so that a change reported while the form is being filled would be
    // counted.
    f.form.onChanged = [&] { ++changes; };
    f.form.showSettings(state);
    f.form.show();
    EXPECT_EQ(changes, 0);  // showing is no change
    auto* pages = f.child<QTabWidget>("pages");
    EXPECT_EQ(pages->tabText(0), "Properties");
    EXPECT_EQ(pages->tabText(1), "Page Size");
    EXPECT_EQ(f.child<QComboBox>("inkSet")->currentText(), "2.   6 Color CMYK+Lc+Lm");
    EXPECT_EQ(f.child<QComboBox>("dotStyle")->currentText(), "3.  V1");
    test::saveScreen(f.form, "custom_page_form_properties");
    pages->setCurrentIndex(1);
    auto* width = f.child<MetricNumberBox>("pageWidth");
    auto* length = f.child<MetricNumberBox>("pageHeight");
    // 600 / 25.4 = 23.622.
    EXPECT_EQ(width->text(), "23.622 in");
    EXPECT_TRUE(f.child<QRadioButton>("sheet")->isChecked());
    auto* sizes = f.child<QListWidget>("standardSizes");
    EXPECT_EQ(sizes->count(), 41);
    clickSize(sizes, "ANSI A");
    // ANSI A is 8.5 x 11 in: 8.5 * 25.4 = 215.9 and 11 * 25.4 = 279.4.
    EXPECT_FLOAT_EQ(width->value(), 215.9f);
    EXPECT_FLOAT_EQ(length->value(), 279.4f);
    EXPECT_EQ(width->text(), "8.500 in");
    QTest::mouseClick(f.child<QRadioButton>("landscape"), Qt::LeftButton);
    EXPECT_FLOAT_EQ(width->value(), 279.4f);
    clickSize(sizes, "ANSI A");  // in landscape
    EXPECT_FLOAT_EQ(width->value(), 279.4f);
    EXPECT_FLOAT_EQ(length->value(), 215.9f);
    // "Custom" names no size of its own, so picking it keeps both lengths and reports no change.
    const int beforeCustom = changes;
    clickSize(sizes, "Custom");
    EXPECT_FLOAT_EQ(width->value(), 279.4f);
    EXPECT_EQ(changes, beforeCustom);
    EXPECT_GE(changes, 3);
    // the metric box reads a typed length with its unit
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, "1000 mm");
    QTest::keyClick(width, Qt::Key_Return);
    // 1000 / 25.4 = 39.370: the typed unit decides the value, then the text goes back to the
    // form's inches.
    EXPECT_EQ(width->text(), "39.370 in");
    f.child<QPushButton>("unitMm")->click();
    EXPECT_EQ(width->text(), "1000.0 mm");
    EXPECT_EQ(length->text(), "215.9 mm");
    test::saveScreen(f.form, "custom_page_form_page_size");
    // typed and not yet left: the take step reads it
    length->setFocus();
    length->selectAll();
    QTest::keyClicks(length, "12 in");
    // No Return or Tab came before this, and the boxes now show millimetres; the typed unit still
    // counts, 12 * 25.4 = 304.8.
    f.form.takeSettings(state);
    EXPECT_FLOAT_EQ(state.mediaWidth(), 1000.0f);
    EXPECT_FLOAT_EQ(state.mediaLength(), 304.8f);
    EXPECT_FALSE(state.rollMedia());
}

TEST(CustomPageFormWindow, PropertiesPresetsAndCarriage) {
    Form f;
    DriverState state = sheetState();
    int changes = 0;
    f.form.onChanged = [&] { ++changes; };
    f.form.showSettings(state);
    QTest::mouseClick(f.child<QRadioButton>("narrow"), Qt::LeftButton);
    // One click also turns the sheet into a roll and sets the width to 1066 mm, yet it is reported
    // as a single change.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(f.child<QRadioButton>("roll")->isChecked());
    EXPECT_FLOAT_EQ(f.child<MetricNumberBox>("pageWidth")->value(), 1066.0f);
    f.child<QPushButton>("draft")->click();
    EXPECT_EQ(f.child<QSpinBox>("dpiX")->value(), 540);
    EXPECT_EQ(f.child<QSpinBox>("dpiY")->value(), 360);
    EXPECT_EQ(f.child<QSpinBox>("passes")->value(), 2);
    // Draft replaces the dot style 3 that the state came with.
    EXPECT_EQ(f.child<QComboBox>("dotStyle")->currentIndex(), 0);
    auto* inkSet = f.child<QComboBox>("inkSet");
    inkSet->setFocus();
    QTest::keyClick(inkSet, Qt::Key_Down);
    // The list and the number box show the same ink set, so a step from 2 to 3 in one moves the
    // other.
    EXPECT_EQ(f.child<QSpinBox>("inkSetNumber")->value(), 3);
    f.child<QPushButton>("hires")->click();
    // "hires" came after Draft and the ink set step: it replaces resolution and passes, while dot
    // style 0 and ink set 3 stay.
    f.form.takeSettings(state);
    EXPECT_EQ(state.passes(), 8);
    EXPECT_EQ(state.resolutionX(), 720);
    EXPECT_EQ(state.dotStyle(), 0);
    EXPECT_EQ(state.inkSet(), 3);
    EXPECT_TRUE(state.narrowCarriage());
    EXPECT_FLOAT_EQ(state.mediaWidth(), 1066.0f);
}

}  // namespace
}  // namespace vz
