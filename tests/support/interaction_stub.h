// A person who is never asked anything that matters: every question takes its
// safe answer and every window call does nothing. The tests' scripted people
// derive from it and override only the questions they prepare answers for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/user_interaction.h"

namespace vz::test {

class InteractionStub : public UserInteraction {
public:
    MessageAnswer messageBox(std::string_view, std::string_view, MessageButtons buttons, MessageIcon) override {
        return safeAnswer(buttons);
    }
    std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view) override {
        return std::nullopt;
    }
    void beep() override {}
    void processMessages() override {}
    void setOwnerWindow(intptr_t) override {}
    intptr_t ownerWindow() const override { return 0; }
    void setProgressText(std::string_view) override {}
    void setProgressPosition(int) override {}
    void drawProgressTile(int) override {}
    void closeProgress() override {}
};

}  // namespace vz::test
