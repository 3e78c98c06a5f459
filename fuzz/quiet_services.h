// Services for the fuzz targets that drive the plug-in: every question answered
// the safe way with nothing shown, and a clock that moves 10 ms a call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/user_interaction.h"

namespace vz::fuzz {

class QuietInteraction final : public UserInteraction {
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

class StillClock final : public Clock {
public:
    uint32_t tickCount() override { return now_ += 10; }

private:
    uint32_t now_ = 1000;
};

}  // namespace vz::fuzz
