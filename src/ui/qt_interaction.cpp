// Message boxes, input boxes and the progress window through Qt.
#include "ui/qt_interaction.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ui/progress_window.h"

namespace vz {

namespace {

// Answers the program's questions and progress reports with Qt windows when startQtGui allows it.
// Each such call checks again, because the answer depends on the calling thread; otherwise
// questions, progress text and position go to headless_, while beeps, event processing and tiles
// are dropped. The outcome of starting Qt is kept once per process, not per object. The progress
// window is made by the first progress call that needs it and lives until closeProgress, the
// destructor or its Qt parent deletes it.
enum class GuiState { NotTried, Shown, Headless };

GuiState& guiState() {
    static GuiState state = GuiState::NotTried;
    return state;
}

// Only the exact value "1" counts; "true" or an empty value leaves windows allowed. It is read on
// each call, so it also takes effect after Qt has started.
bool headlessRequested() {
    const char* value = std::getenv("VEZEZU_DO_HEADLESS");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// A variable that is set but empty counts as not set, so an empty DISPLAY does not pass for a
// display.
bool setInEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != 0;
}

// What Qt says while it looks for its platform is held back: on a machine
// without a display it is only the noise of the failed attempts.
struct HeldMessage {
    QtMsgType type;
    QString text;
};
std::vector<HeldMessage>& heldMessages() {
    static std::vector<HeldMessage> held;
    return held;
}
// Keeps type and text but not the context, so a replayed message carries an empty one.
void holdMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    heldMessages().push_back({type, text});
}

QString qtText(std::string_view text) { return QString::fromUtf8(lineBreaks(text).c_str()); }

}  // namespace

// Turns "a\r\nb\rc" into "a\nb\nc": a '\r' becomes '\n' and swallows a '\n' directly after it,
// while a lone '\n' is copied as it is.
std::string lineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Cheap refusals come first, then an existing application is judged, and only when there is none
// does this create one. The creating part thus runs at most once with success, and its function
// statics are set up only there.
bool startQtGui() {
    if (headlessRequested()) return false;
    // Once no display was found, later calls stop here and do not look again unless an application
    // has appeared.
    if (guiState() == GuiState::Headless && QCoreApplication::instance() == nullptr) return false;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // The host's own application (or ours from an earlier call). A host
        // running a plain core or GUI application cannot carry widgets.
        if (qobject_cast<QApplication*>(app) == nullptr) return false;
        // Qt allows widgets only in the thread its application lives in.
        if (QThread::currentThread() != app->thread()) return false;
        // NotTried passes as well: a host's own application was not started here, so no fallback
        // was detected for it.
        return guiState() != GuiState::Headless;
    }
    // Qt ends the process when no platform plug-in of its list opens, so the
    // list always ends in "offscreen"; landing there by that fallback means
    // there is no display and nobody to see a window. Only an explicit
    // "offscreen" (as the tests set) keeps windows on it.
    const QByteArray requested = qgetenv("QT_QPA_PLATFORM");
    // Has to be known before the list is built, since afterwards a chosen "offscreen" and a
    // fallback to it report the same platform name.
    const bool explicitOffscreen = requested == "offscreen";
    // Without any display to talk to, Qt is not started at all.
    if (requested.isEmpty() && !setInEnvironment("DISPLAY") && !setInEnvironment("WAYLAND_DISPLAY")) {
        guiState() = GuiState::Headless;
        return false;
    }
    // "wayland" becomes "wayland;offscreen" and an unset variable "xcb;offscreen"; an explicit
    // "offscreen" stays alone.
    static std::string platform =
        explicitOffscreen ? std::string("offscreen")
                          : (requested.isEmpty() ? std::string("xcb") : requested.toStdString()) + ";offscreen";
    static std::string program = "vezezu_do", option = "-platform";
    // QApplication keeps references to argc and argv, so these and the strings behind them are
    // static and must not be moved or freed while it exists.
    static char* argv[] = {program.data(), option.data(), platform.data(), nullptr};
    static int argc = 3;
    // Kept for the life of the process: hosts unload the library late or never,
    // and a QApplication destroyed while Qt's own statics go away crashes.
    QtMessageHandler previous = qInstallMessageHandler(holdMessage);
    static QApplication* app = new QApplication(argc, argv);
    // Put back straight after the start, so that only the messages of the platform search are
    // held.
    qInstallMessageHandler(previous);
    const bool fellBack = QGuiApplication::platformName() == QLatin1String("offscreen") && !explicitOffscreen;
    if (!fellBack)
        for (const HeldMessage& m : heldMessages()) {
            // The earlier handler is installed again by now, so replaying cannot add to the list
            // being walked.
            if (previous != nullptr) previous(m.type, QMessageLogContext(), m.text);
            else std::fprintf(stderr, "%s\n", m.text.toLocal8Bit().constData());
        }
    heldMessages().clear();
    guiState() = fellBack ? GuiState::Headless : GuiState::Shown;
    (void)app;
    return !fellBack;
}

// QPointer turns null when the window is destroyed, for instance along with its host parent, so
// the destructor and closeProgress do not delete it a second time.
struct QtInteraction::Windows {
    QPointer<ProgressWindow> progress;
};

QtInteraction::QtInteraction() : windows_(std::make_unique<Windows>()) {}

QtInteraction::~QtInteraction() {
    if (windows_->progress) delete windows_->progress.data();
}

bool QtInteraction::guiAvailable() { return startQtGui(); }

// Compares the stored handle with the native ids of the top-level widgets. Null is a usable
// result: the windows then simply open without a parent.
QWidget* QtInteraction::ownerWidget() const {
    if (owner_ == 0 || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // internalWinId does not create a native window for widgets without one
        if (w->internalWinId() != 0 && intptr_t(w->internalWinId()) == owner_) return w;
    }
    return nullptr;
}

// Builds the box in three steps: icon, buttons with their escape choice, then the default button.
// Escape and Enter can differ: with YesNoCancel, Escape gives Cancel and Enter gives Yes.
MessageAnswer QtInteraction::messageBox(std::string_view text, std::string_view caption, MessageButtons buttons,
                                        MessageIcon icon) {
    if (!guiAvailable()) return headless_.messageBox(text, caption, buttons, icon);
    QMessageBox box(ownerWidget());
    box.setWindowTitle(QString::fromUtf8(caption.data(), qsizetype(caption.size())));
    box.setText(qtText(text));
    switch (icon) {
        case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QMessageBox::StandardButtons set;
    // The button that Escape or closing the box stands for: the one that declines, or Ok when it
    // is the only one.
    QMessageBox::StandardButton safe = QMessageBox::Ok;
    switch (buttons) {
        case MessageButtons::Ok: set = QMessageBox::Ok; safe = QMessageBox::Ok; break;
        case MessageButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; safe = QMessageBox::Cancel; break;
        case MessageButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; safe = QMessageBox::No; break;
        case MessageButtons::YesNoCancel:
            set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            safe = QMessageBox::Cancel;
            break;
        case MessageButtons::AbortRetry: set = QMessageBox::Abort | QMessageBox::Retry; safe = QMessageBox::Abort; break;
        case MessageButtons::AbortRetryIgnore:
            set = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
            safe = QMessageBox::Abort;
            break;
        case MessageButtons::RetryCancel: set = QMessageBox::Retry | QMessageBox::Cancel; safe = QMessageBox::Cancel; break;
    }
    // The buttons must be added before the escape and default choices, as Qt looks both up among
    // the buttons already in the box.
    box.setStandardButtons(set);
    box.setEscapeButton(safe);
    // the first button is the default, as the system's boxes have it
    switch (buttons) {
        case MessageButtons::Ok:
        case MessageButtons::OkCancel: box.setDefaultButton(QMessageBox::Ok); break;
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel: box.setDefaultButton(QMessageBox::Yes); break;
        case MessageButtons::AbortRetry:
        case MessageButtons::AbortRetryIgnore: box.setDefaultButton(QMessageBox::Abort); break;
        case MessageButtons::RetryCancel: box.setDefaultButton(QMessageBox::Retry); break;
    }
    const int result = box.exec();
    switch (result) {
        case QMessageBox::Ok: return MessageAnswer::Ok;
        case QMessageBox::Cancel: return MessageAnswer::Cancel;
        case QMessageBox::Yes: return MessageAnswer::Yes;
        case QMessageBox::No: return MessageAnswer::No;
        case QMessageBox::Abort: return MessageAnswer::Abort;
        case QMessageBox::Retry: return MessageAnswer::Retry;
        case QMessageBox::Ignore: return MessageAnswer::Ignore;
        default: return safeAnswer(buttons);
    }
}

// nullopt means the dialog was dismissed; an empty string means OK with an empty field. Line
// breaks are converted in the prompt only, the initial text goes in unchanged.
std::optional<std::string> QtInteraction::inputBox(std::string_view caption, std::string_view prompt,
                                                   std::string_view initial) {
    if (!guiAvailable()) return headless_.inputBox(caption, prompt, initial);
    QInputDialog dialog(ownerWidget());
    dialog.setWindowTitle(QString::fromUtf8(caption.data(), qsizetype(caption.size())));
    dialog.setLabelText(qtText(prompt));
    dialog.setTextValue(QString::fromUtf8(initial.data(), qsizetype(initial.size())));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

void QtInteraction::beep() {
    if (guiAvailable()) QApplication::beep();
}

// Handlers of pending events run inside this call, so callers must expect state to change across
// it.
void QtInteraction::processMessages() {
    if (guiAvailable()) QCoreApplication::processEvents();
}

ProgressWindow* QtInteraction::progressWindow() const { return windows_->progress.data(); }

// Returns null when windows cannot be shown, which sends the callers to their headless branch.
// After closeProgress the next progress call opens a fresh window, with the bar at 0 and an empty
// cube.
ProgressWindow* QtInteraction::ensureProgress() {
    if (!guiAvailable()) return nullptr;
    if (!windows_->progress) {
        windows_->progress = new ProgressWindow(ownerWidget());
        windows_->progress->show();
    }
    return windows_->progress.data();
}

void QtInteraction::setProgressText(std::string_view text) {
    if (ProgressWindow* w = ensureProgress()) w->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    else headless_.setProgressText(text);
}

void QtInteraction::setProgressPosition(int percent) {
    if (ProgressWindow* w = ensureProgress()) w->setPosition(percent);
    else headless_.setProgressPosition(percent);
}

// Without a window the tile is dropped; it is not drawn later if a window opens.
void QtInteraction::drawProgressTile(int tile) {
    if (ProgressWindow* w = ensureProgress()) w->drawTile(tile);
}

// Closes both sides, because some of the progress calls may have gone to headless_.
void QtInteraction::closeProgress() {
    if (windows_->progress) delete windows_->progress.data();
    headless_.closeProgress();
}

}  // namespace vz
