#include "ui/metric_number_box.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "qt_test_support.h"

namespace vz {
namespace {

// A window with the box and a second edit to move the focus to.
struct BoxWindow {
    QWidget window;
    MetricNumberBox* box = new MetricNumberBox(&window);
    QLineEdit* other = new QLineEdit(&window);
    int valid = 0, enter = 0;
    BoxWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        box->onValidEntry = [this](MetricNumberBox&) { ++valid; };
        box->onEnterPress = [this](MetricNumberBox&) { ++enter; };
        window.show();
        window.activateWindow();
        QApplication::processEvents();
    }
    void type(const char* text, bool enterKey) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        if (enterKey)
            QTest::keyClick(box, Qt::Key_Return);
        else
            other->setFocus();
        QApplication::processEvents();
    }
};

TEST(MetricNumberBoxWindow, TypingTheExampleLengths) {
    test::startQt();
    BoxWindow w;
    EXPECT_EQ(MetricNumberBox().width(), 100);
    EXPECT_EQ(w.box->text(), "0.0 mm");
    w.box->setUnit(LengthUnit::Inches);
    w.type("25.4", true);
    EXPECT_FLOAT_EQ(w.box->value(), 645.16f);
    EXPECT_EQ(w.box->text(), "25.400 in");
    EXPECT_EQ(w.enter, 1);
    w.type("25.4 mm", false);
    EXPECT_FLOAT_EQ(w.box->value(), 25.4f);
    EXPECT_EQ(w.box->text(), "1.000 in");
    EXPECT_EQ(w.box->toolTip(), "25.4 mm\n1.000 inches\n0.083 feet\n0.028 Yards");
    w.type("2 ft", false);
    EXPECT_EQ(w.box->text(), "24.000 in");
    EXPECT_EQ(w.valid, 3);
    // leaving without changes fires nothing; Enter without changes fires
    w.box->setFocus();
    w.other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w.valid, 3);
    w.box->setFocus();
    QTest::keyClick(w.box, Qt::Key_Return);
    EXPECT_EQ(w.valid, 4);
    // a unit word alone switches the unit
    w.box->setValue(25.4f);
    w.type("cm", false);
    EXPECT_EQ(w.box->text(), "2.54 cm");
    EXPECT_EQ(w.box->unit(), LengthUnit::Centimetres);
    EXPECT_FLOAT_EQ(w.box->value(), 25.4f);
    w.type("5 cm", false);
    EXPECT_FLOAT_EQ(w.box->value(), 50.0f);
    test::saveScreen(w.window, "metric_number_box");
}

TEST(MetricNumberBoxWindow, EscapeRangeReadOnlyAndCopy) {
    test::startQt();
    BoxWindow w;
    w.box->setValue(20);
    w.box->setFocus();
    QTest::keyClicks(w.box, "999");
    QTest::keyClick(w.box, Qt::Key_Escape);
    EXPECT_EQ(w.box->text(), "20.0 mm");
    // outside the range without a handler: kept, and the box keeps the focus
    w.box->setMaxValue(100);
    w.box->setMinValue(10);
    w.type("500 mm", false);
    EXPECT_FLOAT_EQ(w.box->value(), 20.0f);
    EXPECT_EQ(w.box->text(), "20.0 mm");
    EXPECT_TRUE(w.box->hasFocus());
    // with a handler the handler hears of it
    int invalid = 0;
    w.box->onInvalidEntry = [&](MetricNumberBox&) { ++invalid; };
    w.type("5", true);
    EXPECT_EQ(invalid, 1);
    EXPECT_FLOAT_EQ(w.box->value(), 20.0f);
    // copy leaves out the blank and the unit's m
    w.box->selectAll();
    QTest::keyClick(w.box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "20.0");
    // deleting the whole text leaves the zero length
    w.box->selectAll();
    QTest::keyClick(w.box, Qt::Key_Delete);
    EXPECT_EQ(w.box->text(), "0.0 mm");
    // a left click that brings the focus selects the whole text
    w.box->setValue(12);
    w.other->setFocus();
    QApplication::processEvents();
    QTest::mouseClick(w.box, Qt::LeftButton, {}, QPoint(10, w.box->height() / 2));
    EXPECT_EQ(w.box->selectedText(), "12.0 mm");
    w.box->setReadOnly(true);
    QTest::keyClicks(w.box, "34");
    EXPECT_EQ(w.box->text(), "12.0 mm");
}

}  // namespace
}  // namespace vz
