// Reading and writing a GmaRecord as an INI section.
#include "colour/gma_section.h"

#include <string>
#include <vector>

namespace vz {

namespace {

// Empty items are kept: "1,,2" gives three, a trailing comma adds an empty last one, and empty
// text gives one. The items are views into the text, which must outlive them.
std::vector<std::string_view> splitItems(std::string_view text) {
    std::vector<std::string_view> items;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return items;
        start = comma + 1;
    }
}

template <std::size_t N>
std::string joinItems(const std::array<double, N>& values) {
    // Six values become seven items, the last being the closing 0, which the reader ignores
    // because it takes values by position. Digits beyond the fourth decimal are lost on a write
    // and read back.
    std::string text;
    for (double v : values) text.append(formatFixed(v, 4)).append(",");
    return text.append("0");
}

std::string hueKey(int h) { return "H#" + std::to_string(h); }

}  // namespace

void ResetGmaRecord(GmaRecord& record) { record.reset(); }

void ReadGmaSection(GmaRecord& record, std::string_view section, const IniFile& profile) {
    // Resetting first lets absent keys fall back to reset values. The disabled flag is not part of
    // the reset, so without its key the caller's flag stays.
    ResetGmaRecord(record);
    record.desc = profile.readString(section, "DESC", "UNTITLED").substr(0, GmaRecord::kDescMax);
    record.intent = profile.readInteger(section, "RI#", 0);
    record.method = profile.readInteger(section, "M#", 0);
    record.disabled = profile.readBool(section, "DISSABLED", record.disabled);

    if (auto gma = profile.value(section, "GMA")) {
        std::vector<std::string_view> items = splitItems(*gma);
        // A shorter list is skipped before any item is parsed, so a bad number in it raises no
        // error.
        if (items.size() > 5) {
            // Parsing into a local array keeps the record's globals at their reset values when,
            // say, the third item throws, instead of leaving them half replaced.
            std::array<double, 6> global{};
            for (std::size_t n = 0; n < global.size(); ++n) {
                auto v = parseIniFloat(items[n]);
                if (!v)
                    throw GmaSectionError("\"" + std::string(items[n]) + "\" is not a valid floating point value");
                global[n] = *v;
            }
            record.global = global;
        }
    }
    for (int h = 0; h < 12; ++h) {
        auto text = profile.value(section, hueKey(h));
        // The parameters are already 0 from the reset, so an absent key needs no work.
        if (!text) continue;
        std::vector<std::string_view> items = splitItems(*text);
        auto& params = record.hues[h].params;
        // Unlike the globals, a bad item here does not throw: "0.5,x" gives 0.5 and then nine
        // zeros. Items past the tenth are ignored.
        for (std::size_t n = 0; n < params.size(); ++n)
            params[n] = n < items.size() ? parseIniFloat(items[n]).value_or(0.0) : 0.0;
    }
}

void ReadGmaSection(GmaRecord& record, std::string_view section, const std::filesystem::path& profile) {
    ReadGmaSection(record, section, IniFile(profile));
}

void WriteGmaSection(const GmaRecord& record, std::string_view section, IniFile& profile) {
    profile.writeString(section, "DESC", record.desc);
    profile.writeInteger(section, "RI#", record.intent);
    profile.writeInteger(section, "M#", record.method);
    profile.writeString(section, "GMA", joinItems(record.global));
    for (int h = 0; h < 12; ++h) profile.writeString(section, hueKey(h), joinItems(record.hues[h].params));
}

// Loads the profile before setting the section, so the rewrite starts from the file's existing
// contents.
void WriteGmaSection(const GmaRecord& record, std::string_view section, const std::filesystem::path& profile) {
    IniFile file(profile);
    WriteGmaSection(record, section, file);
    file.flush();
}

}  // namespace vz
