/*
 * Turns a name or number typed by the user into a data-type code and prints the matching help.
 * Both directions read one table, so a new row there is accepted and documented at once.
 */
#include "host/data_type_names.h"

#include <charconv>

namespace riphost {

namespace {

struct Named {
    const char* name;
    int32_t code;
    const char* meaning;
};

constexpr Named kNames[] = {
    {"profile", 10, "profile information file of the job"},
    {"output-file", 14, "print to this file instead of a queue (empty: the queue)"},
    {"printer-index", 15, "print queue by position in the system's list, -1 the default"},
    {"resolution-x", 17, "horizontal resolution, dots per inch"},
    {"resolution-y", 18, "vertical resolution, dots per inch"},
    {"media-width", 19, "sheet width in whole millimetres"},
    {"media-length", 20, "sheet length in whole millimetres"},
    {"intent", 21, "rendering intent of the job's gamut mapping"},
    {"profile-check", 26, "what contradicts the profile (get only; empty when nothing)"},
};

}  // namespace

std::optional<int32_t> dataTypeCode(const std::string& text) {
    for (const Named& n : kNames)
        if (text == n.name) return n.code;
    int32_t code = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    // The whole text must be one number: "19x", an empty string or an overflow gives nullopt,
    // while an unlisted number such as 99 passes.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return code;
}

std::string dataTypeHelp() {
    std::string help = "Data types (number or name):\n";
    for (const Named& n : kNames) {
        std::string line = "  " + std::to_string(n.code) + "  " + n.name;
        // Pads to a fixed column; the longest names reach 19 characters here, and a longer one
        // would be cut.
        line.resize(20, ' ');
        help += line + n.meaning + "\n";
    }
    return help;
}

}  // namespace riphost
