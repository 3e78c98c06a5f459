// A plug-in object on a private settings folder and host folder, with a
// settable clock and a user interaction that records what it was asked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/recording_spooler.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "plugin/plugin.h"
#include "plugin/status_window.h"
#include "support/temp_folder.h"

namespace vz::test {

class FakeClock final : public Clock {
public:
    uint32_t now = 1000;
    uint32_t tickCount() override { return now; }
};

class RecordingInteraction final : public SilentInteraction {
public:
    std::vector<std::string> messages;
    // Questions answered Yes when set (else the safe answer); input boxes take
    // these answers in turn (else they are cancelled).
    bool answerYes = false;
    std::vector<std::string> inputs;
    MessageAnswer messageBox(std::string_view text, std::string_view, MessageButtons buttons, MessageIcon) override {
        messages.emplace_back(text);
        if (answerYes && (buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel)) return MessageAnswer::Yes;
        return safeAnswer(buttons);
    }
    std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view) override {
        if (inputs.empty()) return std::nullopt;
        std::string answer = inputs.front();
        inputs.erase(inputs.begin());
        return answer;
    }
    void setOwnerWindow(intptr_t handle) override { owner = handle; }
    intptr_t ownerWindow() const override { return owner; }
    void setProgressText(std::string_view text) override { progress.emplace_back(text); }
    void setProgressPosition(int percent) override { progress.push_back(std::to_string(percent) + "%"); }
    void drawProgressTile(int tile) override { tiles.push_back(tile); }
    void closeProgress() override { progress.emplace_back("closed"); }
    intptr_t owner = 0;
    std::vector<std::string> progress;
    std::vector<int> tiles;
};

struct PluginFixture : ::testing::Test {
    TempFolder dir;
    FileSettingsStore store{dir / "config"};
    RecordingInteraction ui;
    FakeClock clock;
    RecordingSpooler spooler;
    HeadlessWindowFactory windows;
    Folders folders{dir / "host", dir / "cache", dir / "tmp"};
    std::unique_ptr<Plugin> plugin =
        std::make_unique<Plugin>(PluginServices{store, ui, clock, spooler, windows, folders});

    std::filesystem::path keyFile() const { return store.keyFile("\\software\\Kestrawyn"); }
};

}  // namespace vz::test
