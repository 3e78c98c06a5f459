/*
 * Checks how a help topic gets from an ini-like text to the reader. helpBody cuts the lines
 * between the braces out of a text, readHelpTopic looks the topic up in a file and adds its keys,
 * and two path functions decide which file is meant. The last test reads the help file of the
 * build folder and so depends on VZ_BUILD_DIR.
 */
#include "ui/help_topics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "support/temp_folder.h"

namespace vz {
namespace {

// Each row is a whole help text with the body expected for Dither. A brace counts only when it
// stands alone on its line, so "  }" and "} " are body lines and the bare "}" after them ends the
// body.
TEST(HelpTopics, BodyRules) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> body;
    };
    const std::vector<Case> cases = {
        {"plain", "[Dither]\nTitle=D\n{\none\ntwo\n}\n", {"one", "two"}},
        {"header without regard to case", "[dither]\nTitle=D\n{\nx\n}\n", {"x"}},
        {"indented brace is body", "[Dither]\n{\n  }\nend\n}\n", {"  }", "end"}},
        {"brace with blanks is body", "[Dither]\n{\n} \n}\n", {"} "}},
        {"no opening brace", "[Dither]\nTitle=D\nbody\n", {}},
        {"no brace before the next topic", "[Dither]\nTitle=D\n[Other]\n{\nnot mine\n}\n", {}},
        {"crlf lines", "[Dither]\r\nTitle=D\r\n{\r\na\r\n}\r\n", {"a"}},
        {"missing topic", "[Other]\n{\nx\n}\n", {}},
        {"unterminated body runs to the end", "[Dither]\n{\na\nb", {"a", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(helpBody(c.text, "Dither"), c.body) << c.name;
}

TEST(HelpTopics, ReadsKeysAndNeedsATitle) {
    test::TempFolder folder;
    const auto file = folder / "help.ini";
    std::ofstream(file) << "[Dither]\nTitle=Halftoning\nKey=F1\nPDF=manual.pdf\n{\nLine = with equals\n}\n"
                           "[Empty]\nKey=x\n{\ny\n}\n";
    const auto topic = readHelpTopic(file, "DITHER");
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->title, "Halftoning");
    EXPECT_EQ(topic->key, "F1");
    EXPECT_EQ(topic->pdf, "manual.pdf");
    EXPECT_EQ(topic->body, (std::vector<std::string>{"Line = with equals"}));
    // Empty has a key and a body but no Title line, and that alone makes the lookup return
    // nothing.
    EXPECT_FALSE(readHelpTopic(file, "Empty"));
    EXPECT_FALSE(readHelpTopic(folder / "none.ini", "Dither"));
}

TEST(HelpTopics, SettingsHelpFilePrefersTheDataFolder) {
    test::TempFolder data, host;
    // Neither folder holds the file yet, so the host path comes back although nothing exists
    // there: callers get a path, not a promise that it can be opened.
    EXPECT_EQ(settingsHelpFile(data.path(), host.path()), host.path() / "Vezezu_DO.ini");
    std::ofstream(data / "Vezezu_DO.ini") << "[x]\n";
    EXPECT_EQ(settingsHelpFile(data.path(), host.path()), data.path() / "Vezezu_DO.ini");
    EXPECT_EQ(defaultHelpFile(host.path()), host.path() / "helpfile.ini");
}

TEST(HelpTopics, TheShippedFileHasEverySettingsTopic) {
    const char* build = std::getenv("VZ_BUILD_DIR");
    // Stops here when the variable is unset, before the null pointer is turned into a path.
    ASSERT_NE(build, nullptr);
    const std::filesystem::path file = std::filesystem::path(build) / "bin/Data/Vezezu_DO.ini";
    for (const char* name :
         {"Printer Info", "Printer mode", "RIP to File", "Printer Que", "Profiles", "Dither", "UCR Settings"}) {
        const auto topic = readHelpTopic(file, name);
        ASSERT_TRUE(topic) << name;
        EXPECT_FALSE(topic->body.empty()) << name;
        // Adds up the bytes of the body lines without their line ends. Four lines of 50 bytes give
        // 200 and would still fail, as the bound is strict.
        std::size_t words = 0;
        for (const std::string& line : topic->body) words += line.size();
        EXPECT_GT(words, 200u) << name << " says too little";
    }
}

}  // namespace
}  // namespace vz
