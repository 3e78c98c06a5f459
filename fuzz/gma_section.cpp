// Gamut-mapping records in a profile's sections: any section reads or throws
// GmaSectionError; a record read, written and read again stays the same record,
// and its stored 1552-byte form too; the record's curves give numbers.
#include <array>
#include <cmath>

#include "colour/gamut_mapping.h"
#include "colour/gma_section.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vz::IniFile profile = vz::IniFile::fromText(vz::fuzz::text(data, size));
    for (std::string_view section : {"GMA_0", "GAM_0", "GMW_1"}) {
        vz::GmaRecord record;
        try {
            vz::ReadGmaSection(record, section, profile);
        } catch (const vz::GmaSectionError&) {
            continue;
        }
        vz::IniFile out = vz::IniFile::fromText("");
        vz::WriteGmaSection(record, section, out);
        vz::GmaRecord once;
        vz::ReadGmaSection(once, section, vz::IniFile::fromText(out.text()));
        vz::IniFile outAgain = vz::IniFile::fromText("");
        vz::WriteGmaSection(once, section, outAgain);
        VZ_FUZZ_CHECK(outAgain.text() == out.text());

        std::array<uint8_t, vz::GmaRecord::kSize> stored{};
        record.encode(stored.data());
        vz::GmaRecord decoded = vz::GmaRecord::decode(stored.data());
        std::array<uint8_t, vz::GmaRecord::kSize> storedAgain{};
        decoded.encode(storedAgain.data());
        VZ_FUZZ_CHECK(stored == storedAgain);

        for (int k = 0; k < 4; ++k) vz::HueParam(record, k, 0.1 + k);
        vz::ContrastCurve(record, 0.25);
        vz::ContrastCurve(record, 0.75);
    }
    return 0;
}
