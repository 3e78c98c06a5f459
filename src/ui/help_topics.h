// The help text file of the "More Info..." popups: per topic an INI section
// with Title, Key and PDF, then the body between a line "{" and a line "}".
// Reading only; the popup window shows what this gives.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

struct HelpTopic {
    std::string title;  // window title; a topic without one does not exist
    std::string key;    // text at the bottom, a shortcut or a hint
    std::string pdf;    // what the manual reader is given; empty: no manual page
    std::vector<std::string> body;
};

// The body lines of `topic` in the file's text: after the line "[topic]"
// (name compared without regard to case) comes a line holding exactly "{",
// and the body runs up to, not including, the next line holding exactly "}".
// Empty when the section has no "{" line before the next section begins.
std::vector<std::string> helpBody(std::string_view text, std::string_view topic);

// The topic from the help file; nullopt when the file or the topic's Title is missing.
std::optional<HelpTopic> readHelpTopic(const std::filesystem::path& file, std::string_view topic);

// The settings dialog's help file: "Vezezu_DO.ini" in the data folder, else
// beside the host program.
std::filesystem::path settingsHelpFile(const std::filesystem::path& dataFolder,
                                       const std::filesystem::path& hostFolder);
// Where a popup reads when no dialog chose a file: "helpfile.ini" beside the host.
std::filesystem::path defaultHelpFile(const std::filesystem::path& hostFolder);

}  // namespace vz
