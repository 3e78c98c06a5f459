// What the system asks of the person at the machine: message boxes, input boxes,
// the beep, keeping windows alive during long work, and the owner of its windows.
// Two implementations: the Qt windows and the headless one below.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetry, AbortRetryIgnore, RetryCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageAnswer { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

class UserInteraction {
public:
    virtual ~UserInteraction() = default;
    // `text` may carry '\r' line breaks.
    virtual MessageAnswer messageBox(std::string_view text, std::string_view caption, MessageButtons buttons,
                                     MessageIcon icon) = 0;
    // nullopt when cancelled.
    virtual std::optional<std::string> inputBox(std::string_view caption, std::string_view prompt,
                                                std::string_view initial) = 0;
    virtual void beep() = 0;
    // Lets the windows repaint and react during long work on the host's thread.
    virtual void processMessages() = 0;
    // The host's application window, 0 for none; it owns every window shown.
    virtual void setOwnerWindow(intptr_t handle) = 0;
    virtual intptr_t ownerWindow() const = 0;

    // The modeless progress window of long builds: opened by the first call,
    // its text, its bar (0..100) and the tiles of its picture (0..63).
    virtual void setProgressText(std::string_view text) = 0;
    virtual void setProgressPosition(int percent) = 0;
    virtual void drawProgressTile(int tile) = 0;
    virtual void closeProgress() = 0;
};

// The answer that touches nothing: Abort, No or Cancel where offered, else OK.
MessageAnswer safeAnswer(MessageButtons buttons);

// Nobody to ask and nothing shown: every question takes its safe answer and the
// window calls do nothing. Quiet tools, the fuzz targets and the tests' scripted
// people derive from it and override what they want to see or answer.
class SilentInteraction : public UserInteraction {
public:
    MessageAnswer messageBox(std::string_view, std::string_view, MessageButtons buttons, MessageIcon) override {
        return safeAnswer(buttons);
    }
    std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view) override {
        return std::nullopt;
    }
    void beep() override {}
    void processMessages() override {}
    void setOwnerWindow(intptr_t handle) override { owner_ = handle; }
    intptr_t ownerWindow() const override { return owner_; }
    void setProgressText(std::string_view) override {}
    void setProgressPosition(int) override {}
    void drawProgressTile(int) override {}
    void closeProgress() override {}

private:
    intptr_t owner_ = 0;
};

// While one lives on the calling thread, the headless error messages are kept
// instead of printed: the call that fails hands them to its host as the reason,
// so the person reads them once. What nobody takes is printed when it ends.
class HeadlessErrorCapture {
public:
    HeadlessErrorCapture();
    ~HeadlessErrorCapture();
    HeadlessErrorCapture(const HeadlessErrorCapture&) = delete;
    HeadlessErrorCapture& operator=(const HeadlessErrorCapture&) = delete;

    // The kept lines joined by "; ", and none kept any more.
    std::string take();
    // The innermost capture of this thread, or null.
    static HeadlessErrorCapture* current();
    void keep(std::string line) { lines_.push_back(std::move(line)); }

private:
    HeadlessErrorCapture* outer_;
    std::vector<std::string> lines_;
};

// No windows: every question takes its safe answer and its text goes to standard
// error as one line (its '\r' breaks become blanks), so a job never waits for a
// person who is not there; an error message is kept instead while a
// HeadlessErrorCapture is open. Progress shows as one updating line on standard
// error when that is a terminal.
class HeadlessInteraction final : public UserInteraction {
public:
    MessageAnswer messageBox(std::string_view text, std::string_view caption, MessageButtons buttons,
                             MessageIcon icon) override;
    std::optional<std::string> inputBox(std::string_view caption, std::string_view prompt,
                                        std::string_view initial) override;
    void beep() override {}
    void processMessages() override {}
    void setOwnerWindow(intptr_t handle) override { owner_ = handle; }
    intptr_t ownerWindow() const override { return owner_; }
    void setProgressText(std::string_view text) override;
    void setProgressPosition(int percent) override;
    void drawProgressTile(int) override {}
    void closeProgress() override;

private:
    void showProgressLine() const;
    intptr_t owner_ = 0;
    std::string progressText_;
    int progressPercent_ = 0;
    bool progressOpen_ = false;
};

}  // namespace vz
