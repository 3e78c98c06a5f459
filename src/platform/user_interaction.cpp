/*
 * Stands in for a person at the machine: each message box becomes one line of text and is answered
 * at once by safeAnswer. The line goes to standard error, except that an error is handed to the
 * thread's innermost HeadlessErrorCapture if one is open. That capture holds it until take()
 * fetches it or its destructor prints it. Progress calls redraw one terminal line until
 * closeProgress ends it.
 */
#include "platform/user_interaction.h"

#include <cstdio>
#include <unistd.h>

namespace vz {

MessageAnswer safeAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return MessageAnswer::Ok;
        case MessageButtons::OkCancel: return MessageAnswer::Cancel;
        case MessageButtons::YesNo: return MessageAnswer::No;
        case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
        case MessageButtons::AbortRetry: return MessageAnswer::Abort;
        case MessageButtons::AbortRetryIgnore: return MessageAnswer::Abort;
        case MessageButtons::RetryCancel: return MessageAnswer::Cancel;
    }
    // Reached only by a value outside the enumeration.
    return MessageAnswer::Cancel;
}

namespace {

thread_local HeadlessErrorCapture* innermostCapture = nullptr;

}  // namespace

// Captures form a stack through outer_, so they must end in reverse order and on the thread that
// opened them; otherwise innermostCapture would be left pointing at a dead object.
HeadlessErrorCapture::HeadlessErrorCapture() : outer_(innermostCapture) { innermostCapture = this; }

HeadlessErrorCapture::~HeadlessErrorCapture() {
    innermostCapture = outer_;
    for (const std::string& line : lines_) std::fprintf(stderr, "%s\n", line.c_str());
}

HeadlessErrorCapture* HeadlessErrorCapture::current() { return innermostCapture; }

std::string HeadlessErrorCapture::take() {
    std::string joined;
    for (const std::string& line : lines_) (joined += joined.empty() ? "" : "; ") += line;
    lines_.clear();
    return joined;
}

MessageAnswer HeadlessInteraction::messageBox(std::string_view text, std::string_view caption,
                                              MessageButtons buttons, MessageIcon icon) {
    std::string line;
    if (!caption.empty()) (line += caption) += ": ";
    // "\r\r" between a message and its reason reads as one blank.
    for (char c : text) {
        // A run of breaks adds one blank at most, and none at the start of the line or after the
        // caption's ": ". "Disk full\r\rTry later\r" gives "Disk full Try later".
        if (c == '\r' || c == '\n') {
            if (!line.empty() && line.back() != ' ') line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (icon == MessageIcon::Error && HeadlessErrorCapture::current() != nullptr)
        HeadlessErrorCapture::current()->keep(std::move(line));
    else
        std::fprintf(stderr, "%s\n", line.c_str());
    return safeAnswer(buttons);
}

std::optional<std::string> HeadlessInteraction::inputBox(std::string_view, std::string_view, std::string_view) {
    return std::nullopt;
}

void HeadlessInteraction::showProgressLine() const {
    // The carriage return makes each call overwrite the previous line. Output redirected to a file
    // gets no progress at all.
    if (::isatty(2)) std::fprintf(stderr, "\r%s %3d%%", progressText_.c_str(), progressPercent_);
}

void HeadlessInteraction::setProgressText(std::string_view text) {
    progressText_ = text;
    progressOpen_ = true;
    showProgressLine();
}

void HeadlessInteraction::setProgressPosition(int percent) {
    progressPercent_ = percent;
    progressOpen_ = true;
    showProgressLine();
}

void HeadlessInteraction::closeProgress() {
    // Moves off the progress line so that later output starts on a fresh one; a second call prints
    // nothing.
    if (progressOpen_ && ::isatty(2)) std::fprintf(stderr, "\n");
    progressOpen_ = false;
}

}  // namespace vz
