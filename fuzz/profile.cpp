// Profile files as the driver loads and matches them: any file loads or throws
// (leaving no profile), and the colours, the description, the swatches, the
// default gamut mapping and the match against the current settings come out of
// whatever loaded.
#include <stdexcept>

#include "colour/colour_engine.h"
#include "fuzz_support.h"
#include "profiles/profile_file.h"
#include "profiles/profile_search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::filesystem::path host = vz::fuzz::scratch() / "host";
    static const std::filesystem::path folder = host / "Profiles";
    static vz::ColourEngine& engine = *[] {
        std::filesystem::create_directories(folder);
        return new vz::ColourEngine(host);  // lives as long as the process
    }();
    const std::filesystem::path file = folder / "FUZZ.icc";
    vz::fuzz::writeFile(file, {data, size});

    vz::ProfileSearchInfo info = vz::ReadProfileSearchInfo(file);
    vz::ProfileSearchInfo wanted;
    wanted.printerCategory = "VEZEZU_SOL";
    int score = vz::ScoreProfileMatch(wanted, info);
    VZ_FUZZ_CHECK(score >= -1 && score <= 5);
    vz::ProfileMatch match = vz::FindClosestProfile(wanted, folder);
    VZ_FUZZ_CHECK(match.score == score);
    VZ_FUZZ_CHECK(vz::ProfileDescriptionLines(file).size() == 12);
    try {
        vz::ReadProfileSwatches(file);
    } catch (const vz::SwatchLineError&) {
    }
    try {
        vz::GmaRecord record;
        vz::ReadDefaultGma("FUZZ.icc", host, record);
    } catch (const vz::GmaSectionError&) {
    }

    try {
        engine.LoadProfile("FUZZ.icc", true, size % 3 == 0 ? 1.8 : 0.0);
    } catch (const std::exception&) {
        VZ_FUZZ_CHECK(!engine.profileLoaded());
        return 0;
    }
    vz::GmaRecord intent;
    try {
        engine.SelectGmaForIntent(intent, int32_t(size % 6));
    } catch (const vz::GmaSectionError&) {
    }
    for (int32_t c : {0, 128, 255}) {
        engine.ConvertColour(c, 255 - c, c / 2, false);
        engine.ConvertColour(c * 100 / 255, c - 128, 127 - c, true);
    }
    engine.FreeProfile();
    return 0;
}
