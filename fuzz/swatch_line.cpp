// Swatch lines and a profile's "SWATCHES" section: any line parses or throws
// SwatchLineError; a parsed line formats to a line that parses to the same
// values (up to the two decimals) and formats the same again.
#include <string>

#include "fuzz_support.h"
#include "platform/ini_file.h"
#include "profiles/swatch_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view input = vz::fuzz::text(data, size);
    vz::readSwatchInkFields(input);
    std::string error;
    if (auto swatch = vz::tryParseSwatchLine(input, &error)) {
        std::string once = vz::formatSwatchLine(*swatch);
        vz::SwatchLine back = vz::parseSwatchLine(once);
        VZ_FUZZ_CHECK(back.inks == swatch->inks && back.type == swatch->type && back.display == swatch->display);
        VZ_FUZZ_CHECK(vz::formatSwatchLine(back) == once);
    } else {
        VZ_FUZZ_CHECK(!error.empty());
    }
    // The whole input as a profile.
    vz::IniFile profile = vz::IniFile::fromText(input);
    std::vector<std::string> lines = vz::readSwatchLines(profile);
    try {
        std::vector<vz::SwatchLine> swatches = vz::readSwatches(profile);
        VZ_FUZZ_CHECK(swatches.size() == lines.size());
        vz::IniFile out = vz::IniFile::fromText("");
        vz::writeSwatches(out, swatches);
        VZ_FUZZ_CHECK(vz::readSwatches(vz::IniFile::fromText(out.text())).size() == swatches.size());
    } catch (const vz::SwatchLineError&) {
    }
    return 0;
}
