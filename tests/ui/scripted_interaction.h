// A user-interaction fake for window tests: questions take prepared answers
// (else the safe one), every message is kept, and a hook runs at each pump.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/user_interaction.h"

namespace vz::test {

class ScriptedInteraction final : public SilentInteraction {
public:
    struct Message {
        std::string text, caption;
        MessageButtons buttons;
        MessageIcon icon;
    };
    std::deque<MessageAnswer> answers;
    std::vector<Message> messages;
    std::function<void()> onPump;
    int pumps = 0;

    MessageAnswer messageBox(std::string_view text, std::string_view caption, MessageButtons buttons,
                             MessageIcon icon) override {
        messages.push_back({std::string(text), std::string(caption), buttons, icon});
        if (answers.empty()) return safeAnswer(buttons);
        const MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view) override {
        return std::nullopt;
    }
    void processMessages() override {
        ++pumps;
        if (onPump) onPump();
    }
};

}  // namespace vz::test
