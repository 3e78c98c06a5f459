/*
 * Connects a Qt line edit to a model that holds the length, its unit and the rules for reading
 * text. The edit owns what is being typed; before the model commits or deletes, it is handed that
 * text, and its result is then written back to the edit. Enter and loss of focus both end in the
 * same commit, which also decides which of the owner's handlers run.
 */
#include "ui/metric_number_box.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>

namespace vz {

namespace {

char systemDecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? '.' : point.at(0).toLatin1();
}

}  // namespace

MetricNumberBox::MetricNumberBox(QWidget* parent) : QLineEdit(parent), model_(systemDecimalSeparator()) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    resize(100, sizeHint().height());
    showModel();
}

void MetricNumberBox::showModel() {
    // setText moves the cursor to the end and drops the undo history, so it is called only when
    // the text really differs.
    if (text().toStdString() != model_.text()) setText(QString::fromStdString(model_.text()));
    setToolTip(QString::fromStdString(model_.hint()));
}

void MetricNumberBox::setValue(float millimetres) {
    model_.setText(text().toStdString());
    model_.setValue(millimetres);
    showModel();
}

void MetricNumberBox::setUnit(LengthUnit unit) {
    model_.setUnit(unit);
    showModel();
}

void MetricNumberBox::commit(bool byEnter) {
    model_.setText(text().toStdString());
    // The model is told whether a handler for invalid entries exists, since that decides how it
    // treats a length outside the range. The unchecked call of onInvalidEntry below relies on
    // this.
    const MetricCommit result = model_.commit(byEnter, bool(onInvalidEntry));
    showModel();
    if (result.beep) QApplication::beep();
    // A commit can run inside focusOutEvent, while the focus is still moving. The zero timer takes
    // it back after that event is done.
    if (result.keepFocus) QTimer::singleShot(0, this, [this] { setFocus(); });
    if (result.validEntry && onValidEntry) onValidEntry(*this);
    if (result.invalidEntry) onInvalidEntry(*this);
}

void MetricNumberBox::commitTyped() {
    // When the text equals the model's, nothing is committed and no handler runs.
    if (text().toStdString() != model_.text()) commit(false);
}

void MetricNumberBox::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting Enter here, and Escape below, keeps the key from reaching a surrounding
        // dialog, where it would press the default button or close the window.
        event->accept();
        commit(true);
        if (onEnterPress) onEnterPress(*this);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        model_.revert();
        showModel();
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        event->accept();
        copySelection(event->matches(QKeySequence::Cut));
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        deleteSelection();
        // Typed character by character, as if from the keyboard.
        for (const QChar c : QApplication::clipboard()->text()) {
            QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            // Calls the base class directly, so a line break in the pasted text cannot act as
            // Enter and commit.
            QLineEdit::keyPressEvent(&typed);
        }
        return;
    }
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && hasSelectedText()) {
        event->accept();
        deleteSelection();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void MetricNumberBox::copySelection(bool cut) {
    if (!hasSelectedText()) return;
    QApplication::clipboard()->setText(QString::fromStdString(model_.clipboardText(selectedText().toStdString())));
    if (cut) deleteSelection();
}

void MetricNumberBox::deleteSelection() {
    if (!hasSelectedText()) return;
    model_.setText(text().toStdString());
    // The model decides what is left after the deletion and where the caret goes. The caret is set
    // last because setText moves it.
    const int caret = model_.deleteSelection(selectionStart(), selectionLength());
    setText(QString::fromStdString(model_.text()));
    setCursorPosition(caret);
}

void MetricNumberBox::focusOutEvent(QFocusEvent* event) {
    commit(false);
    QLineEdit::focusOutEvent(event);
}

void MetricNumberBox::focusInEvent(QFocusEvent* event) {
    // The focus arrives before the click that brought it.
    focusByClick_ = event->reason() == Qt::MouseFocusReason;
    QLineEdit::focusInEvent(event);
}

void MetricNumberBox::mousePressEvent(QMouseEvent* event) {
    const bool select = focusByClick_ && event->button() == Qt::LeftButton && autoSelect_;
    focusByClick_ = false;
    QLineEdit::mousePressEvent(event);
    // The base class handles the press first, as it places the cursor and would clear a selection
    // made earlier. The flag is already reset, so a second click sets the caret normally.
    if (select) selectAll();
}

}  // namespace vz
