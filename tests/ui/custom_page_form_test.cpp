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

void clickSize(QListWidget* list, const char* name) {
    QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->scrollToItem(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
}

TEST(CustomPageFormWindow, PageSizeLikeAUser) {
    test::startQt();
    DriverState state = sheetState();
    test::onNextModal([&](QWidget& window) {
        auto* pages = test::child<QTabWidget>(window, "pages");
        EXPECT_EQ(pages->tabText(0), "Properties");
        EXPECT_EQ(pages->tabText(1), "Page Size");
        EXPECT_EQ(test::child<QComboBox>(window, "inkSet")->currentText(), "2.   6 Color CMYK+Lc+Lm");
        EXPECT_EQ(test::child<QComboBox>(window, "dotStyle")->currentText(), "3.  V1");
        test::saveScreen(window, "custom_page_form_properties");
        pages->setCurrentIndex(1);
        auto* width = test::child<MetricNumberBox>(window, "pageWidth");
        auto* length = test::child<MetricNumberBox>(window, "pageHeight");
        EXPECT_EQ(width->text(), "23.622 in");
        EXPECT_TRUE(test::child<QRadioButton>(window, "sheet")->isChecked());
        auto* sizes = test::child<QListWidget>(window, "standardSizes");
        EXPECT_EQ(sizes->count(), 41);
        clickSize(sizes, "ANSI A");
        EXPECT_FLOAT_EQ(width->value(), 215.9f);
        EXPECT_FLOAT_EQ(length->value(), 279.4f);
        EXPECT_EQ(width->text(), "8.500 in");
        QTest::mouseClick(test::child<QRadioButton>(window, "landscape"), Qt::LeftButton);
        EXPECT_FLOAT_EQ(width->value(), 279.4f);
        clickSize(sizes, "ANSI A");  // in landscape
        EXPECT_FLOAT_EQ(width->value(), 279.4f);
        EXPECT_FLOAT_EQ(length->value(), 215.9f);
        clickSize(sizes, "Custom");
        EXPECT_FLOAT_EQ(width->value(), 279.4f);
        // the metric box reads a typed length with its unit
        width->setFocus();
        width->selectAll();
        QTest::keyClicks(width, "1000 mm");
        QTest::keyClick(width, Qt::Key_Return);
        EXPECT_EQ(width->text(), "39.370 in");
        test::child<QPushButton>(window, "unitMm")->click();
        EXPECT_EQ(width->text(), "1000.0 mm");
        EXPECT_EQ(length->text(), "215.9 mm");
        test::saveScreen(window, "custom_page_form_page_size");
        test::child<QPushButton>(window, "ok")->click();
    });
    ASSERT_TRUE(runCustomPageForm(nullptr, state));
    EXPECT_FLOAT_EQ(state.mediaWidth(), 1000.0f);
    EXPECT_FLOAT_EQ(state.mediaLength(), 215.9f);
    EXPECT_FALSE(state.rollMedia());
}

TEST(CustomPageFormWindow, PropertiesPresetsCarriageAndCancel) {
    test::startQt();
    DriverState state = sheetState();
    const DriverState before = state;
    test::onNextModal([&](QWidget& window) {
        QTest::mouseClick(test::child<QRadioButton>(window, "narrow"), Qt::LeftButton);
        EXPECT_TRUE(test::child<QRadioButton>(window, "roll")->isChecked());
        EXPECT_FLOAT_EQ(test::child<MetricNumberBox>(window, "pageWidth")->value(), 1066.0f);
        test::child<QPushButton>(window, "draft")->click();
        EXPECT_EQ(test::child<QSpinBox>(window, "dpiX")->value(), 540);
        EXPECT_EQ(test::child<QSpinBox>(window, "dpiY")->value(), 360);
        EXPECT_EQ(test::child<QSpinBox>(window, "passes")->value(), 2);
        EXPECT_EQ(test::child<QComboBox>(window, "dotStyle")->currentIndex(), 0);
        auto* inkSet = test::child<QComboBox>(window, "inkSet");
        inkSet->setFocus();
        QTest::keyClick(inkSet, Qt::Key_Down);
        EXPECT_EQ(test::child<QSpinBox>(window, "inkSetNumber")->value(), 3);
        test::child<QPushButton>(window, "cancel")->click();
    });
    EXPECT_FALSE(runCustomPageForm(nullptr, state));
    EXPECT_EQ(state.bytes(), before.bytes());
    test::onNextModal([&](QWidget& window) {
        test::child<QPushButton>(window, "hires")->click();
        test::child<QPushButton>(window, "ok")->click();
    });
    ASSERT_TRUE(runCustomPageForm(nullptr, state));
    EXPECT_EQ(state.passes(), 8);
    EXPECT_EQ(state.resolutionX(), 720);
    EXPECT_EQ(state.dotStyle(), 0);
}

}  // namespace
}  // namespace vz
