/*
 * Carries a monitor record between its INI section, the colour engine and the setup window's
 * controls. Reading lays the keys found over the record passed in, so the caller's contents serve
 * as defaults. The window's list comes from list(), and its index is not the section number once
 * there are gaps; newSection works with section numbers, the naming functions with list indexes.
 * The slider functions come in pairs that convert a quantity to a whole position and back, which
 * rounds it.
 */
#include "gma/monitor_settings.h"

#include <algorithm>
#include <cmath>

#include "colour/colour_assertion.h"
#include "platform/ini_file.h"
#include "platform/settings_store.h"

namespace vz {

namespace {

std::string section(int n) { return "MON_" + std::to_string(n); }

struct XyzKeys {
    const char *x, *y, *z;
};

// Each component falls back to its present value, so a section with only some of the three keys
// changes just those.
void readXyz(const IniFile& ini, const std::string& s, XyzKeys k, Xyz& v) {
    v = {ini.readFloat(s, k.x, v.x), ini.readFloat(s, k.y, v.y), ini.readFloat(s, k.z, v.z)};
}

void writeXyz(IniFile& ini, const std::string& s, XyzKeys k, const Xyz& v) {
    ini.writeFloat(s, k.x, v.x);
    ini.writeFloat(s, k.y, v.y);
    ini.writeFloat(s, k.z, v.z);
}

}  // namespace

// NaN and infinities are caught first, as NaN would pass through std::clamp and make the integer
// cast undefined. 1234.6 gives 1235, and 90 gives 500.
int32_t clampPaletteLevel(double level) {
    if (!std::isfinite(level)) return 500;
    return int32_t(std::clamp(std::nearbyint(level), 500.0, 2000.0));
}

bool applyMonitorRecord(ColourEngine& engine, const MonitorRecord& r) {
    // The engine would take a set of primaries that spans no colours, or a
    // monitor without light, and then show every colour black.
    const double det = r.red.x * (r.green.y * r.blue.z - r.blue.y * r.green.z) -
                       r.green.x * (r.red.y * r.blue.z - r.blue.y * r.red.z) +
                       r.blue.x * (r.red.y * r.green.z - r.green.y * r.red.z);
    const bool light = r.white.y > 0 && r.flare.y > 0 && r.fieldBrightness > 0;
    const bool gammas = r.redGamma > 0 && r.greenGamma > 0 && r.blueGamma > 0;
    // The determinant is zero when one primary is a mix of the others, for instance when two are
    // equal; the default record gives about 0.207. Written as a negated "greater than", the test
    // also turns away NaN, as do the comparisons for light and gammas.
    if (!(std::fabs(det) > 1e-9) || !light || !gammas) return false;
    try {
        engine.models().SetMonitorModel(r.red, r.green, r.blue, {r.redGamma, r.greenGamma, r.blueGamma}, r.white,
                                        r.flare, r.fieldBrightness, r.flareRatio);
        return true;
    } catch (const ColourAssertion&) {
        return false;
    }
}

// An empty path stands for "no place to store": read and list then do nothing, and write throws.
std::filesystem::path MonitorFile::defaultPath() {
    const std::filesystem::path root = FileSettingsStore::defaultRoot();
    return root.empty() ? root : root / "Kestrawyn" / "Monitors.ini";
}

void MonitorFile::read(int n, MonitorRecord& r) const {
    if (path_.empty()) return;
    const IniFile ini(path_);
    const std::string s = section(n);
    if (!ini.sectionExists(s)) return;
    r.desc = ini.readString(s, "DESC", r.desc).substr(0, MonitorRecord::kDescMax);
    readXyz(ini, s, {"RX", "RY", "RZ"}, r.red);
    r.redGamma = ini.readFloat(s, "RG", r.redGamma);
    readXyz(ini, s, {"GX", "GY", "GZ"}, r.green);
    r.greenGamma = ini.readFloat(s, "GG", r.greenGamma);
    readXyz(ini, s, {"BX", "BY", "BZ"}, r.blue);
    r.blueGamma = ini.readFloat(s, "BG", r.blueGamma);
    readXyz(ini, s, {"WX", "WY", "WZ"}, r.white);
    readXyz(ini, s, {"FX", "FY", "FZ"}, r.flare);
    r.fieldBrightness = ini.readFloat(s, "FB", r.fieldBrightness);
    r.flareRatio = ini.readFloat(s, "FR", r.flareRatio);
    r.paletteLevel = ini.readInteger(s, "PALETTELEVEL", r.paletteLevel);
}

// The folder is created before the file is opened, since on a first run it may not exist yet.
void MonitorFile::write(int n, const MonitorRecord& r) const {
    if (path_.empty()) throw FileError("there is no folder for Monitors.ini (the user has no home folder)");
    std::filesystem::create_directories(path_.parent_path());
    IniFile ini(path_);
    const std::string s = section(n);
    ini.writeString(s, "DESC", r.desc.substr(0, MonitorRecord::kDescMax));
    writeXyz(ini, s, {"RX", "RY", "RZ"}, r.red);
    ini.writeFloat(s, "RG", r.redGamma);
    writeXyz(ini, s, {"GX", "GY", "GZ"}, r.green);
    ini.writeFloat(s, "GG", r.greenGamma);
    writeXyz(ini, s, {"BX", "BY", "BZ"}, r.blue);
    ini.writeFloat(s, "BG", r.blueGamma);
    writeXyz(ini, s, {"WX", "WY", "WZ"}, r.white);
    writeXyz(ini, s, {"FX", "FY", "FZ"}, r.flare);
    ini.writeFloat(s, "FB", r.fieldBrightness);
    ini.writeFloat(s, "FR", r.flareRatio);
    ini.writeInteger(s, "PALETTELEVEL", r.paletteLevel);
    ini.flush();
}

// Sections without a DESC are skipped. With MON_0, MON_2 and MON_5 named, index 1 of the result is
// section 2.
std::vector<MonitorFile::Entry> MonitorFile::list() const {
    std::vector<Entry> entries;
    if (path_.empty()) return entries;
    const IniFile ini(path_);
    for (int n = 0; n < kSections; ++n)
        if (ini.keyExists(section(n), "DESC")) entries.push_back({n, ini.readString(section(n), "DESC", "")});
    return entries;
}

std::optional<int> MonitorFile::newSection() const {
    // A file edited by hand may leave gaps; a new record never lands on a taken
    // section, and the items keep the sections they came from.
    const std::vector<Entry> entries = list();
    const IniFile ini(path_);
    // With sections 0, 2 and 5 listed the search starts at 6, and goes on to 7 if MON_6 exists
    // without a DESC.
    for (int n = entries.empty() ? 0 : entries.back().section + 1; n < kSections; ++n)
        if (!ini.sectionExists(section(n))) return n;
    return std::nullopt;
}

std::string monitorFieldText(double value) { return formatFixed(value, 5); }

double readMonitorField(std::string_view text) {
    std::optional<double> v = parseIniFloat(text);
    return v ? *v : 0.0;
}

// The default primaries add up to 0.9505, 1.0, 1.089.
Xyz primariesWhite(const MonitorRecord& r) {
    return {r.red.x + r.green.x + r.blue.x, r.red.y + r.green.y + r.blue.y, r.red.z + r.green.z + r.blue.z};
}

// 80 gives 10 ln 80 = 43.8, so position 44, and fieldBrightnessAt(44) is about 81.5: going through
// the slider does not return the exact figure. Zero and negative values have no finite logarithm
// and give 1.
int fieldBrightnessPosition(double b) {
    const double p = 10 * std::log(b);
    if (!std::isfinite(p)) return 1;
    return int(std::min(std::nearbyint(p), double(kFieldBrightnessMax - 1)));
}

double fieldBrightnessAt(int position) { return std::exp(position / 10.0); }

int flareRatioPosition(double r) {
    const double p = std::nearbyint(r * 1000);
    // The wide limits only keep the cast within int; they are not the slider's range.
    return std::isfinite(p) ? int(std::clamp(p, -1e6, 1e6)) : 0;
}

double flareRatioAt(int position) { return position / 1000.0; }

// Gamma 2.2 gives 0.5^(1 / 2.2) = 0.73 and position 186. A negative gamma gives a level above 1,
// which is clamped to 255.
int gammaPosition(double gamma) {
    double c = std::pow(0.5, 1 / gamma);
    if (!std::isfinite(c)) c = 0;
    return int(std::nearbyint(255 * std::clamp(c, 0.0, 1.0)));
}

// The position must lie strictly between 0 and 255: at 255 the divisor is ln 1 = 0, and at 0 the
// logarithm is infinite. Position 186 gives about 2.197.
double gammaAt(int position) { return std::log(0.5) / std::log(position / 255.0); }

// Steps by two and stops short of the top: with a maximum of 50, 46 moves to 48 and 47 does not
// move. Downwards 2 reaches 0 and 1 stays.
std::optional<int> sliderArrow(int position, int maximum, bool up) {
    if (up) return position + 3 < maximum ? std::optional<int>(position + 2) : std::nullopt;
    return position >= 2 ? std::optional<int>(position - 2) : std::nullopt;
}

// Index 0 never lends its name. With three entries and none selected the proposal is "Untitled4".
std::string proposedMonitorName(const std::vector<MonitorFile::Entry>& list, int selected) {
    if (selected > 0 && selected < int(list.size())) return list[std::size_t(selected)].desc;
    return "Untitled" + std::to_string(list.size() + 1);
}

// The comparison is exact, so accepting the proposed name of a selected item unchanged means
// overwriting it.
bool answerOverwritesSelection(const std::vector<MonitorFile::Entry>& list, int selected, std::string_view answer) {
    return selected > 0 && selected < int(list.size()) && list[std::size_t(selected)].desc == answer;
}

}  // namespace vz
