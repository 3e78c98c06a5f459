// The system's INI dialect, used for every profile, monitor, window-set and chart
// file: case-insensitive names, values exactly as written, in-place rewriting.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/atomic_file.h"  // FileError

namespace vz {

// Number conversions of the dialect, shared by callers that split a value into
// items. Blanks around the number are allowed, nothing else: an item that is not
// wholly a number (or is not finite, or does not fit) gives nullopt.
// Integers are decimal, or hexadecimal after "0x" (32 bits, as the system stores
// colours); floating point uses '.' whatever the process locale says.
std::optional<int32_t> parseIniInteger(std::string_view text);
std::optional<double> parseIniFloat(std::string_view text);

// Number texts as the system writes them, always with '.': fixed point with
// `decimals` places, or the shortest general form of 15 significant digits.
std::string formatFixed(double value, int decimals);
std::string formatGeneral(double value);

// One INI file held in memory. Reading never fails: a missing, unreadable or
// binary file reads as whatever lines it yields (possibly none). Writes change the
// memory copy; flush() (or destruction) rewrites the file atomically.
//
// The dialect: "[name]" on a line of its own opens a section; "key=value" lines
// hold values, the key being the text before the first '=' and the value the rest
// of the line, untouched (no trimming, no quotes, no comments). A line of the
// single character 0x1A is dropped. Lines before the first section are kept as
// they are but hold no values. A section name seen twice continues the first.
class IniFile {
public:
    explicit IniFile(std::filesystem::path path);
    // Parses `text` as the content of a file at `path` (nothing is read from disk).
    static IniFile fromText(std::string_view text, std::filesystem::path path = {});

    // Rewrites a modified file; a failure here is swallowed (call flush() to see it).
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

    bool sectionExists(std::string_view section) const;
    bool keyExists(std::string_view section, std::string_view key) const;
    // The value as written; valid until the file is next changed.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;

    std::string readString(std::string_view section, std::string_view key, std::string_view fallback) const;
    int32_t readInteger(std::string_view section, std::string_view key, int32_t fallback) const;
    double readFloat(std::string_view section, std::string_view key, double fallback) const;
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;  // non-zero integer

    // A key that exists keeps its line; a new key goes to the end of its section,
    // a new section to the end of the file.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int64_t value);
    void writeFloat(std::string_view section, std::string_view key, double value);  // general form
    void writeFixed(std::string_view section, std::string_view key, double value, int decimals);
    void writeBool(std::string_view section, std::string_view key, bool value);  // "1" or "0"

    void eraseSection(std::string_view section);
    void deleteKey(std::string_view section, std::string_view key);

    // Section names in file order, as first written; keys of one section in order.
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    bool modified() const { return modified_; }
    // The text a rewrite produces: every section with lines as its "[name]" line,
    // its lines, then one empty line. Line ends follow the file as read (LF when new).
    std::string text() const;
    // Rewrites the file when modified; throws FileError, keeping the old file (and
    // for a text parsed without a path, which has no file to write).
    void flush();

private:
    struct Line {
        std::string text;
        std::size_t equals = std::string::npos;  // position of the first '=', npos: not a key
        std::string_view key() const { return std::string_view(text).substr(0, equals); }
        std::string_view value() const { return std::string_view(text).substr(equals + 1); }
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
        std::unordered_map<std::string, std::size_t> keyIndex;  // folded key -> first line
        void index();
    };

    IniFile() = default;
    void parse(std::string_view text);
    const Section* findSection(std::string_view name) const;
    Section& sectionForWriting(std::string_view name);
    const Line* findLine(std::string_view section, std::string_view key) const;

    std::filesystem::path path_;
    std::vector<std::string> preamble_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionIndex_;  // folded name -> position
    std::string lineEnd_ = "\n";
    bool modified_ = false;
};

}  // namespace vz
