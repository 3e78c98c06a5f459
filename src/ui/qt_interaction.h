// The user-interaction seam with Qt windows. Qt is started on the first call
// that needs a window, sharing the host's QApplication when it has one; when
// no display can be opened, when VEZEZU_DO_HEADLESS=1 asks for it, or when a
// call comes from another thread than Qt's, the headless answers are used.
#pragma once

#include <memory>

#include "platform/user_interaction.h"

class QWidget;

namespace vz {

class ProgressWindow;

// Starts Qt when it is not running (see the .cpp for the platform choice).
// True when its windows can be shown from the calling thread.
bool startQtGui();

// '\r' line breaks of the system's texts as Qt shows them ("\r\n" counts once).
std::string lineBreaks(std::string_view text);

class QtInteraction final : public UserInteraction {
public:
    QtInteraction();
    ~QtInteraction() override;

    // Whether this call may show windows (starts Qt on the first call).
    bool guiAvailable();
    // The host's top-level widget whose native window is the owner handle; null
    // when the host is not a Qt program or gave no window.
    QWidget* ownerWidget() const;

    MessageAnswer messageBox(std::string_view text, std::string_view caption, MessageButtons buttons,
                             MessageIcon icon) override;
    std::optional<std::string> inputBox(std::string_view caption, std::string_view prompt,
                                        std::string_view initial) override;
    void beep() override;
    void processMessages() override;
    void setOwnerWindow(intptr_t handle) override { owner_ = handle; }
    intptr_t ownerWindow() const override { return owner_; }
    void setProgressText(std::string_view text) override;
    void setProgressPosition(int percent) override;
    void drawProgressTile(int tile) override;
    void closeProgress() override;

    // The open progress window, null when none (tests).
    ProgressWindow* progressWindow() const;

private:
    ProgressWindow* ensureProgress();

    HeadlessInteraction headless_;
    intptr_t owner_ = 0;
    struct Windows;
    std::unique_ptr<Windows> windows_;
};

}  // namespace vz
