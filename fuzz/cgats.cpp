// CGATS measurement files as the profile compiler reads them: any text gives
// swatches or throws ProfileCompileError.
#include "fuzz_support.h"
#include "platform/ini_file.h"
#include "profiles/profile_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    try {
        vz::parseCgatsMeasurements(vz::fuzz::text(data, size), "fuzz.ti3");
    } catch (const vz::ProfileCompileError&) {
    }
    try {
        vz::IniFile profile = vz::IniFile::fromText(vz::fuzz::text(data, size));
        vz::profileSwatches(profile);
        vz::profileInkCount(profile);
    } catch (const vz::ProfileCompileError&) {
    }
    return 0;
}
