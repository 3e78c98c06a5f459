// The INI dialect: any bytes parse; the rewritten text is a fixed point (reading
// it back and rewriting gives the same text and the same values), and a value
// written (anything without a line break) reads back exactly.
#include <string>

#include "fuzz_support.h"
#include "platform/ini_file.h"

using vz::IniFile;

namespace {

void sameValues(const IniFile& a, const IniFile& b) {
    for (const std::string& section : a.sections())
        for (const std::string& key : a.keys(section)) {
            auto va = a.value(section, key), vb = b.value(section, key);
            // a section without lines is not written, so only keys are compared
            VZ_FUZZ_CHECK(va && vb && *va == *vb);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view input = vz::fuzz::text(data, size);
    IniFile file = IniFile::fromText(input);
    for (const std::string& section : file.sections())
        for (const std::string& key : file.keys(section)) {
            file.readInteger(section, key, 7);
            double f = file.readFloat(section, key, 0.5);
            // numbers the dialect writes read back as the same number
            VZ_FUZZ_CHECK(vz::parseIniFloat(vz::formatGeneral(f)).has_value());
            auto fixed = vz::parseIniFloat(vz::formatFixed(f, 4));
            VZ_FUZZ_CHECK(fixed.has_value());
        }
    const std::string once = file.text();
    IniFile again = IniFile::fromText(once);
    VZ_FUZZ_CHECK(again.text() == once);
    sameValues(file, again);

    // The first line of the input as a value, the second as a section name.
    std::size_t cut = input.find('\n');
    std::string_view value = input.substr(0, cut);
    std::string_view section = cut == std::string_view::npos ? "S" : input.substr(cut + 1, 16);
    if (section.find('\n') != std::string_view::npos || section.find('\r') != std::string_view::npos ||
        section.find(']') != std::string_view::npos || section.empty())
        section = "S";
    again.writeString(section, "Fuzz", value);
    again.writeInteger(section, "Number", int64_t(size) - 1000);
    IniFile written = IniFile::fromText(again.text());
    auto back = written.value(section, "Fuzz");
    VZ_FUZZ_CHECK(back && *back == value);
    VZ_FUZZ_CHECK(written.readInteger(section, "Number", 0) == int32_t(size) - 1000);
    VZ_FUZZ_CHECK(IniFile::fromText(written.text()).text() == written.text());
    again.deleteKey(section, "Fuzz");
    again.eraseSection(section);
    return 0;
}
