// A plug-in for the settings dialog's tests: private folders, two queues, the
// sample-like profiles of two print modes beside the host, and a person whose
// answers and typed names are prepared.
#pragma once

#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "colour/device_lut.h"
#include "platform/recording_spooler.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "plugin/plugin.h"
#include "plugin/plugin_fixture.h"
#include "plugin/settings_dialog_model.h"
#include "support/temp_folder.h"

namespace vz::test {

class PreparedPerson final : public SilentInteraction {
public:
    std::deque<MessageAnswer> answers;               // else the safe answer
    std::deque<std::optional<std::string>> typed;    // input boxes; else cancelled
    std::vector<std::string> messages;
    int beeps = 0;

    // Keeps the text alone, not the title or icon, and hands out the front answer without checking
    // that the buttons offer it.
    MessageAnswer messageBox(std::string_view text, std::string_view, MessageButtons buttons, MessageIcon) override {
        messages.emplace_back(text);
        if (answers.empty()) return safeAnswer(buttons);
        const MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // An entry that is nullopt cancels the box just as an empty queue does, so a test can cancel
    // in the middle of a sequence.
    std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view) override {
        if (typed.empty()) return std::nullopt;
        std::optional<std::string> t = typed.front();
        typed.pop_front();
        return t;
    }
    void beep() override { ++beeps; }
};

struct SettingsFixture : ::testing::Test {
    // Declared first because members below build their paths from it, and therefore destroyed
    // last. The plug-in comes after the services it is given, so it goes before them.
    TempFolder dir;
    FileSettingsStore store{dir / "config"};
    PreparedPerson person;
    FakeClock clock;
    RecordingSpooler spooler;
    HeadlessWindowFactory windows;
    Folders folders{dir / "host", dir / "cache", dir / "tmp"};
    std::unique_ptr<Plugin> plugin;
    std::filesystem::path profiles = dir / "host" / "Profiles";

    // The ink set appears twice, as a name under Search Info and as a number under
    // PrintedSettings; the begin value becomes text with six decimals, 0.25 as 0.250000.
    static std::string profileText(const char* inkSet, int number, const char* mode, double begin, int inkLimit) {
        return std::string("[Profile Info]\nProfile_Desc=Gloss vinyl ") + mode +
               "\n[Search Info]\nProfile_Catagory=CLR\nGeneric_Profile=0\nPRN_Catagory=VEZEZU_SOL\nINK_Set=" + inkSet +
               "\nOutput_Catagory=" + mode + "\n[PrintedSettings]\nXResolution=720\nUCR_X1=" + std::to_string(begin) +
               "\nUCR_MaxInk=" + std::to_string(inkLimit) + "\nInkset=" + std::to_string(number) +
               "\n[GAM_0]\nDESC=" + mode + " mapping\n";
    }
    // A profile is a pair of files with the same stem. The folder must exist already, as a stream
    // that cannot open drops the text without an error.
    void writeProfile(const std::string& name, const std::string& text) {
        std::ofstream(profiles / (name + ".icc")) << text;
        DeviceLut().write(profiles / (name + ".LUT"));
    }
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        std::filesystem::create_directories(profiles);
        writeProfile("Gloss_Hires", profileText("CMYK", 0, "HIRES", 0.25, 765));
        writeProfile("Gloss_Normal", profileText("CMYK", 0, "NORMAL", 0.5, 900));
        spooler.queues = {{"do540", "Vezezu DO-540", "usb://Vezezu/DO-540"},
                          {"office laser on server", "Laser", "ipp://server/printers/laser"}};
        // Built after the environment, profiles and queues are in place, so whatever the plug-in
        // looks up while starting finds them.
        plugin = std::make_unique<Plugin>(PluginServices{store, person, clock, spooler, windows, folders});
        plugin->initialize(0);
    }
    // The variable belongs to the whole process, so it is removed before later tests run.
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }
    std::optional<std::vector<uint8_t>> storedBlock() { return store.readBinary("\\software\\Kestrawyn", "Vezezu_DO"); }
};

}  // namespace vz::test
