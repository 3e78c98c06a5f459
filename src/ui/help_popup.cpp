// The help popup window.
#include "ui/help_popup.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vz {

namespace {
// The popup's pale yellow, as the system's colour value 13303807 (blue CA, green FF, red FF).
const QColor kBackground(0xFF, 0xFF, 0xCA);
}  // namespace

// The topic is used only during construction; what the button needs later is copied. The shell is
// kept by reference in the button's handler and must outlive the popup.
HelpPopup::HelpPopup(const HelpTopic& topic, std::string_view topicName, Shell& shell, std::string manualReader,
                     QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setObjectName("fhelppopup");
    // Closing deletes the object, so a pointer to the popup must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(topic.title + "  [" + std::string(topicName) + "]"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    // Window colours the popup itself and Base the text area, so both show the same yellow.
    pal.setColor(QPalette::Base, kBackground);
    setPalette(pal);
    setAutoFillBackground(true);

    body_ = new QTextEdit(this);
    body_->setObjectName("RichEdit1");
    body_->setReadOnly(true);
    body_->setFrameShape(QFrame::NoFrame);
    QString text;
    for (std::size_t i = 0; i < topic.body.size(); ++i) {
        if (i) text += '\n';
        text += QString::fromStdString(topic.body[i]);
    }
    body_->setPlainText(text);
    // Puts the cursor and the view at the top, so a long topic is read from its first line.
    body_->moveCursor(QTextCursor::Start);
    key_ = new QLabel(QString::fromStdString(topic.key), this);
    key_->setObjectName("labelKey");
    key_->setWordWrap(true);
    more_ = new QPushButton("More Information", this);
    more_->setObjectName("buttonMore");
    // The button needs both a page to open and a program to open it with; if either is empty it
    // stays grey.
    more_->setEnabled(!topic.pdf.empty() && !manualReader.empty());
    const std::string pdf = topic.pdf;
    connect(more_, &QPushButton::clicked, this,
            [&shell, manualReader, pdf] { shell.startProgram(manualReader, {pdf}); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(key_, 1);
    bottom->addWidget(more_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(body_, 1);
    layout->addLayout(bottom);
    resize(360, 260);
}

void HelpPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpPopup::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // a popup: gone once the person works elsewhere
    if (event->type() == QEvent::ActivationChange && wasActivated_ && !isActiveWindow()) close();
    // Set only once the popup has really been active. Activation changes that arrive before that,
    // while it is still being shown, therefore cannot close it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) wasActivated_ = true;
}

HelpPopup* ShowHelpPopup(QWidget* button, std::string_view topic, const std::filesystem::path& helpFile,
                         UserInteraction& ui, Shell& shell, const std::string& manualReader) {
    // The file is read again at each call, so an edited help text shows up without a restart.
    const std::optional<HelpTopic> found = readHelpTopic(helpFile, topic);
    if (!found) {
        ui.messageBox(std::string(topic) + " not found!", "Help", MessageButtons::Ok, MessageIcon::Information);
        return nullptr;
    }
    // The button's window becomes the owner, which keeps the popup above it and deletes it
    // together with that window. Without a button the popup has no owner and stays where the
    // window system puts it.
    auto* popup = new HelpPopup(*found, topic, shell, manualReader, button ? button->window() : nullptr);
    popup->show();
    if (button) {
        // the window with its frame, which is known once it is shown
        const QPoint topRight = button->mapToGlobal(QPoint(button->width(), 0));
        // Moves by the outer frame: with the button's right edge at x = 800 and a frame 370 wide,
        // the popup starts at 430.
        popup->move(topRight.x() - popup->frameGeometry().width(), topRight.y());
    }
    popup->activateWindow();
    return popup;
}

}  // namespace vz
