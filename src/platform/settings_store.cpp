/*
 * Stores named values in one binary file per key, below a root folder. Reading and writing both
 * turn the key into a path with keyFile and load the whole file with readKey. A write or a
 * deletion then changes the list of values in memory and writeKey puts the complete file in place
 * of the old one. The public readers go through readKeyOrNothing, which turns errors into an empty
 * list, while writers let FileError through. Nothing is cached or locked here, so each call sees
 * the file as it is at that moment.
 */
#include "platform/settings_store.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <unistd.h>

#include "platform/byte_io.h"

namespace vz {

namespace {

constexpr std::string_view kMagic = "KWREG\x01";
// 64 MiB, which also keeps a value's length well within the 32-bit field that stores it.
constexpr std::size_t kMaxValueBytes = 64u << 20;

// The casts to unsigned char are needed because tolower is undefined for negative values, which a
// plain char above 127 may have. Sizes are compared first, so std::equal never runs past the end
// of b.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void appendU32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    writeU32(b, v);
    out.insert(out.end(), b, b + 4);
}

}  // namespace

FileSettingsStore::FileSettingsStore(std::filesystem::path root) : root_(std::move(root)) {}

namespace {

bool absolutePath(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::filesystem::path userHomeFolder() {
    if (const char* home = std::getenv("HOME"); absolutePath(home)) return home;
    // No HOME (a service, "env -i"): the home folder of the user's account.
    std::vector<char> buffer(16384);
    // The strings of the entry lie inside the buffer, so pw_dir must be copied into the returned
    // path before the buffer goes. A user without an entry gives result 0 with found left null,
    // hence both checks.
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        absolutePath(found->pw_dir))
        return found->pw_dir;
    return {};
}

std::filesystem::path FileSettingsStore::defaultRoot() {
    // Relative folders are ignored: they would follow the current folder around.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); absolutePath(xdg)) return xdg;
    std::filesystem::path home = userHomeFolder();
    // An empty home stays empty; appending to it would give the relative path ".config".
    return home.empty() ? home : home / ".config";
}

std::filesystem::path FileSettingsStore::keyFile(std::string_view key) const {
    if (root_.empty()) throw FileError("no settings folder: the user has no home folder and XDG_CONFIG_HOME is not set");
    std::vector<std::string> parts;
    std::string part;
    // Splits at either slash and drops empty parts, so leading, doubled and trailing separators do
    // not matter: "\software\\A/B/" gives software, A and B, and the file is A/B/key.reg under the
    // root.
    for (char c : key) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(std::move(part));
            // A moved-from string has an unspecified content, so it is cleared before the next
            // part is collected.
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    // At least one part must follow "software"; the bare key has no file of its own.
    if (parts.size() < 2 || !sameName(parts[0], "software"))
        throw FileError("settings key \"" + std::string(key) + "\" is not under \\software");
    std::filesystem::path file = root_;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // Dot parts would let a key name a file outside its own place, or outside the root.
        if (parts[i] == "." || parts[i] == "..")
            throw FileError("settings key \"" + std::string(key) + "\" has an invalid part");
        file /= parts[i];
    }
    return file / "key.reg";
}

std::vector<FileSettingsStore::Value> FileSettingsStore::readKey(std::string_view key) const {
    std::vector<Value> values;
    std::filesystem::path file = keyFile(key);
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    // A missing file is an ordinary empty key. It is tested before ec, because status may set ec
    // for a missing file as well.
    if (status.type() == std::filesystem::file_type::not_found) return values;
    if (ec || status.type() != std::filesystem::file_type::regular)
        throw FileError("cannot read settings file " + file.string());
    std::vector<uint8_t> bytes;
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw FileError("cannot read settings file " + file.string());
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        throw FileError("cannot read settings file " + file.string());
    }
    if (bytes.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) return values;
    // A damaged tail (a file cut short by hand, say) keeps the complete values before it.
    std::size_t at = kMagic.size();
    // A record is a kind byte, a 4-byte name length, the name, a 4-byte data length and the data.
    // The 9 is the size of the fixed fields, so the smallest record, with empty name and data,
    // just fits.
    while (at + 9 <= bytes.size()) {
        uint8_t kind = bytes[at];
        if (kind != 'B' && kind != 'S') break;
        uint32_t nameLength = readU32(&bytes[at + 1]);
        // Compared by subtraction, which cannot go below zero after the loop's check, so a huge
        // length cannot wrap around. With at = 6 in a file of 20 bytes, a name may have at most 5
        // bytes; that leaves the 4 bytes of the data length readable at dataAt.
        if (nameLength > bytes.size() - at - 9) break;
        std::size_t dataAt = at + 5 + nameLength;
        uint32_t dataLength = readU32(&bytes[dataAt]);
        if (dataLength > bytes.size() - dataAt - 4) break;
        Value v;
        v.binary = kind == 'B';
        v.name.assign(reinterpret_cast<const char*>(&bytes[at + 5]), nameLength);
        v.data.assign(bytes.begin() + long(dataAt + 4), bytes.begin() + long(dataAt + 4 + dataLength));
        values.push_back(std::move(v));
        at = dataAt + 4 + dataLength;
    }
    return values;
}

void FileSettingsStore::writeValue(std::string_view key, std::string_view name, bool binary,
                                   std::span<const uint8_t> data) {
    // Checked before anything is touched, so an oversized value does not even create the key's
    // folder.
    if (data.size() > kMaxValueBytes) throw FileError("settings value \"" + std::string(name) + "\" is too large");
    std::filesystem::path file = keyFile(key);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) throw FileError("cannot create settings folder " + file.parent_path().string() + ": " + ec.message());

    // Uses the throwing reader on purpose: with readKeyOrNothing, an unreadable file would look
    // empty and its other values would be lost in the rewrite.
    std::vector<Value> values = readKey(key);
    auto it = std::find_if(values.begin(), values.end(), [&](const Value& v) { return sameName(v.name, name); });
    // A new value goes to the end and an existing one keeps its place and the spelling of its
    // name, which gives valueNames its order.
    if (it == values.end()) {
        values.push_back({std::string(name), binary, {}});
        it = values.end() - 1;
    }
    // Writing may change the kind: a string written over a binary value turns it into a string.
    it->binary = binary;
    it->data.assign(data.begin(), data.end());
    writeKey(file, values);
}

// Writes the records in the layout readKey expects; the two must change together. The file is
// readable and writable by its owner only.
void FileSettingsStore::writeKey(const std::filesystem::path& file, const std::vector<Value>& values) {
    std::vector<uint8_t> out(kMagic.begin(), kMagic.end());
    for (const Value& v : values) {
        out.push_back(v.binary ? 'B' : 'S');
        appendU32(out, static_cast<uint32_t>(v.name.size()));
        out.insert(out.end(), v.name.begin(), v.name.end());
        appendU32(out, static_cast<uint32_t>(v.data.size()));
        out.insert(out.end(), v.data.begin(), v.data.end());
    }
    writeFileAtomically(file, out, 0600);
}

std::vector<FileSettingsStore::Value> FileSettingsStore::readKeyOrNothing(std::string_view key) const {
    try {
        return readKey(key);
    } catch (const FileError&) {
        return {};
    }
}

std::optional<std::vector<uint8_t>> FileSettingsStore::readBinary(std::string_view key, std::string_view name) {
    // The first value with a matching name decides. If it is of the other kind the answer is
    // nullopt and the search does not go on. Moving the data out is fine because the list is a
    // temporary copy.
    for (Value& v : readKeyOrNothing(key))
        if (sameName(v.name, name)) return v.binary ? std::optional(std::move(v.data)) : std::nullopt;
    return std::nullopt;
}

std::optional<std::string> FileSettingsStore::readString(std::string_view key, std::string_view name) {
    for (Value& v : readKeyOrNothing(key))
        if (sameName(v.name, name))
            return v.binary ? std::nullopt : std::optional(std::string(v.data.begin(), v.data.end()));
    return std::nullopt;
}

void FileSettingsStore::writeBinary(std::string_view key, std::string_view name, std::span<const uint8_t> data) {
    writeValue(key, name, true, data);
}

// The text is stored as its bare bytes without a terminator; its length comes from the record.
void FileSettingsStore::writeString(std::string_view key, std::string_view name, std::string_view text) {
    writeValue(key, name, false,
               std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<std::string> FileSettingsStore::valueNames(std::string_view key) {
    std::vector<std::string> names;
    for (Value& v : readKeyOrNothing(key)) names.push_back(std::move(v.name));
    return names;
}

bool FileSettingsStore::deleteValue(std::string_view key, std::string_view name) {
    // Throws for an unreadable file instead of reporting that the value was absent. When the name
    // is not found the file is not rewritten, and when the last value goes, a file with just the
    // magic bytes remains.
    std::vector<Value> values = readKey(key);
    auto it = std::find_if(values.begin(), values.end(), [&](const Value& v) { return sameName(v.name, name); });
    if (it == values.end()) return false;
    values.erase(it);
    writeKey(keyFile(key), values);
    return true;
}

}  // namespace vz
