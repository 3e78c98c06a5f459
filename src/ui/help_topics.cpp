// Reading topics of the help text file.
#include "ui/help_topics.h"

#include <fstream>
#include <sstream>

#include "platform/ini_file.h"

namespace vz {

namespace {

// Folds only the letters A to Z, independent of the locale; other bytes must match exactly.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool isSectionHeader(std::string_view line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

}  // namespace

// Works on the raw text because the body is free text and not made of INI entries. Lines are views
// into the text, and only the body's lines are copied for the caller.
std::vector<std::string> helpBody(std::string_view text, std::string_view topic) {
    std::vector<std::string_view> lines;
    // The loop runs once more when at equals the size, so text ending in a newline yields a last
    // empty line. For "a\nb" it takes 0 to 1, then 2 to 3, and ends at 4.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        // Without this a file with CRLF line ends would never match the header or the bare braces.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        at = end + 1;
    }
    std::string header;
    header.reserve(topic.size() + 2);
    header.append(1, '[').append(topic).append(1, ']');
    std::vector<std::string> body;
    std::size_t i = 0;
    while (i < lines.size() && !sameText(lines[i], header)) ++i;
    if (i == lines.size()) return body;
    // the opening brace belongs to this section only: stop at the next header
    for (++i; i < lines.size() && lines[i] != "{"; ++i)
        if (isSectionHeader(lines[i])) return body;
    if (i == lines.size()) return body;
    // Body lines are taken unchanged, blank ones included, and a line that looks like a section
    // header does not end the body.
    for (++i; i < lines.size() && lines[i] != "}"; ++i) body.emplace_back(lines[i]);
    return body;
}

std::optional<HelpTopic> readHelpTopic(const std::filesystem::path& file, std::string_view topic) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    // One reading serves both the INI values and the body, so the two cannot come from different
    // states of the file.
    const std::string text = content.str();
    const IniFile ini = IniFile::fromText(text, file);
    HelpTopic t;
    t.title = ini.readString(topic, "Title", "");
    // A missing section, a missing Title and an empty Title all come back as the empty default and
    // count as no such topic.
    if (t.title.empty()) return std::nullopt;
    t.key = ini.readString(topic, "Key", "");
    t.pdf = ini.readString(topic, "PDF", "");
    t.body = helpBody(text, topic);
    return t;
}

std::filesystem::path settingsHelpFile(const std::filesystem::path& dataFolder,
                                       const std::filesystem::path& hostFolder) {
    std::error_code ec;
    const std::filesystem::path inData = dataFolder / "Vezezu_DO.ini";
    // An empty data folder would make the path relative to the working directory, so it is ruled
    // out. The error code keeps an unreadable folder from throwing; it simply leads to the host
    // folder, whose path is returned without a check.
    if (!dataFolder.empty() && std::filesystem::is_regular_file(inData, ec)) return inData;
    return hostFolder / "Vezezu_DO.ini";
}

std::filesystem::path defaultHelpFile(const std::filesystem::path& hostFolder) {
    return hostFolder / "helpfile.ini";
}

}  // namespace vz
