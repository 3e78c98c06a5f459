// The INI dialect: parsing, lookup, in-place writes and the atomic rewrite.
#include "platform/ini_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <system_error>

#include "platform/atomic_file.h"

namespace vz {

namespace {

// Lower-cases ASCII letters only, whatever the locale, and passes other bytes through: "Größe" and
// "GRöße" are the same name, "GRÖßE" is another. Each key of sectionIndex_ and keyIndex goes
// through here, so a lookup with an unfolded name would miss.
std::string fold(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Only the number parsers trim; section names, keys and string values keep their blanks.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Every failure gives an empty string, which parses to a file without sections; this is why
// opening an IniFile does not report a missing file.
std::string readWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Accepts the whole text or nothing: from_chars must stop exactly at the end, so "12px", "" and a
// bare "0x" all give nullopt.
std::optional<int32_t> parseIniInteger(std::string_view text) {
    text = trimBlanks(text);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // Read as unsigned so that all 32 bits are usable: "0xFFFFFFFF" gives -1 after the cast. A
        // sign after the prefix or a value wider than 32 bits is refused.
        uint32_t value = 0;
        auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
        if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return static_cast<int32_t>(value);
    }
    // from_chars does not take a leading '+', so it is removed here. The check for a following '-'
    // is needed because "+-5" would otherwise read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    // Parsed in 64 bits and then checked against the 32-bit range, so "2147483648" is refused
    // rather than wrapped.
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<double> parseIniFloat(std::string_view text) {
    text = trimBlanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // from_chars also reads "inf" and "nan", so the finite check is what turns these into nullopt.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string formatFixed(double value, int decimals) {
    if (!std::isfinite(value)) value = 0.0;
    // The largest double has 309 digits before the point, so with sign and point there is room for
    // 89 decimals at any value. A text that does not fit comes out as "0".
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    std::string text(buffer, end);
    // "-0.0000" reads as a negative number to people; the value is zero.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

// With a precision of 15, trailing zeros are dropped and very large or small values get an
// exponent: 0.1 + 0.2 gives "0.3", 1e20 gives "1e+20".
std::string formatGeneral(double value) {
    if (!std::isfinite(value)) value = 0.0;
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

// Rebuilds the key lookup from the lines; needed after any change that moves lines. try_emplace
// keeps the first of several equal keys, so with "Size=1" and "size=2" the lookup finds "Size=1",
// while the second line stays in the file.
void IniFile::Section::index() {
    keyIndex.clear();
    for (std::size_t n = 0; n < lines.size(); ++n)
        if (lines[n].equals != std::string::npos) keyIndex.try_emplace(fold(lines[n].key()), n);
}

// Reads through path_, not the parameter, which has already been moved from.
IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) { parse(readWholeFile(path_)); }

IniFile IniFile::fromText(std::string_view text, std::filesystem::path path) {
    IniFile file;
    file.path_ = std::move(path);
    file.parse(text);
    return file;
}

IniFile::~IniFile() {
    try {
        flush();
    } catch (...) {
        // A destructor cannot report; callers that must know call flush() first.
    }
}

// Clearing the source's flag hands over the duty to write: its destructor then finds nothing to
// flush and cannot touch the file.
IniFile::IniFile(IniFile&& other) noexcept
    : path_(std::move(other.path_)),
      preamble_(std::move(other.preamble_)),
      sections_(std::move(other.sections_)),
      sectionIndex_(std::move(other.sectionIndex_)),
      lineEnd_(std::move(other.lineEnd_)),
      modified_(other.modified_) {
    other.modified_ = false;
}

// Pending changes of the target are written to its own path before its contents are replaced; as
// in the destructor, a failure is lost.
IniFile& IniFile::operator=(IniFile&& other) noexcept {
    if (this != &other) {
        try {
            flush();
        } catch (...) {
        }
        path_ = std::move(other.path_);
        preamble_ = std::move(other.preamble_);
        sections_ = std::move(other.sections_);
        sectionIndex_ = std::move(other.sectionIndex_);
        lineEnd_ = std::move(other.lineEnd_);
        modified_ = other.modified_;
        other.modified_ = false;
    }
    return *this;
}

// Expects an object without sections and leaves modified_ alone, so a file that was only read is
// not rewritten. The first pass only settles lineEnd_, the second collects the lines, and the last
// loop trims and indexes each section.
void IniFile::parse(std::string_view text) {
    // The file's line ends, from its first line that tells them: one CR before the
    // break is CR LF, none is LF. Two or more CRs say nothing (a line that ends in
    // CR is written with CR LF whatever the file's), nor does a dropped 0x1A line.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) break;
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // For a line of nothing but CRs find_last_not_of gives npos, and npos + 1 wraps to 0, so
        // all of them count. "ab\r" has its last other character at 1, giving 3 - 2 = 1.
        std::size_t crs = line.size() - std::min(line.size(), line.find_last_not_of('\r') + 1);
        if (line == "\x1A" || line == "\x1A\r" || crs >= 2) continue;
        if (crs == 1) lineEnd_ = "\r\n";
        break;
    }

    // Points into sections_, which may reallocate when a section is added; it stays valid because
    // each header line sets it anew.
    Section* current = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a break ends at the end of the text; start then passes the end and
        // stops the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line == "\x1A") continue;
        // The brackets must be the first and last characters: "[a] " with a trailing blank is an
        // ordinary line, and "[]" opens a section with an empty name.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string_view name = line.substr(1, line.size() - 2);
            auto found = sectionIndex_.find(fold(name));
            if (found != sectionIndex_.end()) {
                current = &sections_[found->second];
            } else {
                // The index entry comes first because the size before the append is the new
                // section's position.
                sectionIndex_.emplace(fold(name), sections_.size());
                current = &sections_.emplace_back(Section{std::string(name), {}, {}});
            }
            continue;
        }
        if (!current) {
            preamble_.emplace_back(line);
            continue;
        }
        // A line without '=' gets npos: it keeps its place on rewriting but is never found as a
        // key.
        current->lines.push_back(Line{std::string(line), line.find('=')});
    }
    // The blank line that closes every section on rewriting is not part of it;
    // dropping trailing blanks keeps the file from growing with each rewrite.
    for (Section& section : sections_) {
        while (!section.lines.empty() && section.lines.back().text.empty()) section.lines.pop_back();
        section.index();
    }
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    auto found = sectionIndex_.find(fold(name));
    return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

// The returned reference holds only until another section is added or erased, as sections_ may
// move its elements. A new section has no lines yet, so its keyIndex is rightly empty.
IniFile::Section& IniFile::sectionForWriting(std::string_view name) {
    auto found = sectionIndex_.find(fold(name));
    if (found != sectionIndex_.end()) return sections_[found->second];
    sectionIndex_.emplace(fold(name), sections_.size());
    return sections_.emplace_back(Section{std::string(name), {}, {}});
}

const IniFile::Line* IniFile::findLine(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s) return nullptr;
    auto found = s->keyIndex.find(fold(key));
    return found == s->keyIndex.end() ? nullptr : &s->lines[found->second];
}

bool IniFile::sectionExists(std::string_view section) const { return findSection(section) != nullptr; }

bool IniFile::keyExists(std::string_view section, std::string_view key) const {
    return findLine(section, key) != nullptr;
}

std::optional<std::string_view> IniFile::value(std::string_view section, std::string_view key) const {
    const Line* line = findLine(section, key);
    if (!line) return std::nullopt;
    return line->value();
}

// The fallback is for a missing key only; a line "key=" gives an empty string.
std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view fallback) const {
    auto v = value(section, key);
    return std::string(v ? *v : fallback);
}

// Unlike readString, a value that is present but not a number also gives the fallback.
int32_t IniFile::readInteger(std::string_view section, std::string_view key, int32_t fallback) const {
    auto v = value(section, key);
    if (!v) return fallback;
    return parseIniInteger(*v).value_or(fallback);
}

double IniFile::readFloat(std::string_view section, std::string_view key, double fallback) const {
    auto v = value(section, key);
    if (!v) return fallback;
    return parseIniFloat(*v).value_or(fallback);
}

// Words are not understood: "true" is no integer and gives the fallback, while "2" gives true.
bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) const {
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    Section& s = sectionForWriting(section);
    auto found = s.keyIndex.find(fold(key));
    if (found != s.keyIndex.end()) {
        // The line keeps its place and its key's spelling.
        Line& line = s.lines[found->second];
        // Cuts just behind the '=': for "Width=10" equals is 5, so "Width=" remains and the new
        // value follows. Neither equals nor the index changes.
        line.text.resize(line.equals + 1);
        line.text.append(value);
    } else {
        std::string text;
        text.reserve(key.size() + 1 + value.size());
        text.append(key).append("=").append(value);
        // Indexed before the append, while the size is still the new line's position.
        s.keyIndex.emplace(fold(key), s.lines.size());
        s.lines.push_back(Line{std::move(text), key.size()});
    }
    modified_ = true;
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int64_t value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeFloat(std::string_view section, std::string_view key, double value) {
    writeString(section, key, formatGeneral(value));
}

void IniFile::writeFixed(std::string_view section, std::string_view key, double value, int decimals) {
    writeString(section, key, formatFixed(value, decimals));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

void IniFile::eraseSection(std::string_view section) {
    auto found = sectionIndex_.find(fold(section));
    if (found == sectionIndex_.end()) return;
    sections_.erase(sections_.begin() + std::ptrdiff_t(found->second));
    // Sections behind the erased one move down by one, so every stored position is rebuilt: of A,
    // B, C at 0, 1, 2, erasing B puts C at 1.
    sectionIndex_.clear();
    for (std::size_t n = 0; n < sections_.size(); ++n) sectionIndex_.emplace(fold(sections_[n].name), n);
    modified_ = true;
}

void IniFile::deleteKey(std::string_view section, std::string_view key) {
    auto foundSection = sectionIndex_.find(fold(section));
    if (foundSection == sectionIndex_.end()) return;
    Section& s = sections_[foundSection->second];
    auto found = s.keyIndex.find(fold(key));
    if (found == s.keyIndex.end()) return;
    s.lines.erase(s.lines.begin() + std::ptrdiff_t(found->second));
    // Later lines have moved up. If the section holds another line with the same key, the lookup
    // now finds that one.
    s.index();
    modified_ = true;
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& s : sections_) names.push_back(s.name);
    return names;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> names;
    const Section* s = findSection(section);
    if (!s) return names;
    // Goes by lines rather than by the index, so a key written twice is listed twice.
    for (const Line& line : s->lines)
        if (line.equals != std::string::npos) names.emplace_back(line.key());
    return names;
}

std::string IniFile::text() const {
    std::size_t size = 0;
    for (const std::string& line : preamble_) size += line.size() + 2;
    for (const Section& s : sections_) {
        // Two brackets and two line ends of up to two bytes each: the header's and the closing
        // empty line's.
        size += s.name.size() + 6;
        for (const Line& line : s.lines) size += line.text.size() + 2;
    }
    std::string out;
    out.reserve(size);
    // Reading drops one CR before each line break, so a line that ends in CR
    // (a value written so) keeps it only behind a CR LF break, whatever the file's.
    auto append = [&](const std::string& line) {
        // In an LF file the line "a=1\r" goes out as "a=1\r\r\n" and reads back as "a=1\r"; parse
        // skips such a line when it looks for the file's line end.
        out.append(line).append(!line.empty() && line.back() == '\r' ? std::string_view("\r\n") : lineEnd_);
    };
    for (const std::string& line : preamble_) append(line);
    for (const Section& s : sections_) {
        // A section emptied by deleteKey still exists in memory but is left out here, so it is
        // gone when the file is next read.
        if (s.lines.empty()) continue;
        out.append("[").append(s.name).append("]").append(lineEnd_);
        for (const Line& line : s.lines) append(line.text);
        out.append(lineEnd_);
    }
    return out;
}

void IniFile::flush() {
    if (!modified_) return;
    if (path_.empty()) throw FileError("an INI text read without a file cannot be written back");
    std::string bytes = text();
    writeFileAtomically(path_, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    // Cleared only after the write has returned; if it throws, the changes stay pending and a
    // later flush tries again.
    modified_ = false;
}

}  // namespace vz
