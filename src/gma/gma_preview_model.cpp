/*
 * Converts between slider positions, picked pixels or patch numbers and the values of a GmaRecord,
 * and stores such records in INI files. Slider setters write hundredths into the record; the
 * colour functions take a colour to Jab, through the mapper and back to clipped screen RGB. They
 * read the mapper's own record, so an edit must be in that record before colours are computed
 * again. hueShiftGradient also writes to it for a while and restores the value at the end.
 */
#include "gma/gma_preview_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "colour/gamut_boundary_query.h"
#include "colour/gma_section.h"
#include "platform/printf_text.h"

namespace vz {

namespace {

constexpr double kPi = std::numbers::pi;

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int nint(double v) { return int(std::nearbyint(v)); }

// Clamping has to come before the narrowing, or 256 would wrap round to 0.
uint8_t channel(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }
PaletteColour clipped(const Rgb& rgb) { return {channel(rgb.r), channel(rgb.g), channel(rgb.b)}; }

std::string upper(std::string_view s) {
    std::string out(s);
    // toupper is undefined for negative values other than EOF, which a plain char above 127 may
    // be, hence the cast.
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

constexpr const char* kGmaFileSection = "GMA WINDOWS";

}  // namespace

GlobalSliderPositions loadGlobalSliders(const GmaRecord& record) {
    GlobalSliderPositions p{};
    // Rounding brings back the stored position where truncation could lose one: 0.29 * 100 is
    // slightly below 29 in binary floating point.
    for (int n = 0; n < kGlobalSliders; ++n) p[std::size_t(n)] = nint(record.global[std::size_t(n + 1)] * 100);
    // Only the displayed position changes; the record keeps its 0. gammaLabel gives "100 %" for
    // both 0 and 50, so the label agrees either way.
    if (p[4] == 0) p[4] = 50;
    return p;
}

void setGlobalSlider(GmaRecord& record, int slider, int position) {
    record.global[std::size_t(slider + 1)] = position / 100.0;
}

std::string percentLabel(int position) { return std::to_string(position) + " %"; }

std::string gammaLabel(int position) {
    // The division drops the half: position 51 gives 153 / 2 = 76, plus 25 is 101 %. The scale
    // runs from 26 % at position 1 to 175 % at 100.
    return position == 0 ? std::string("100 %") : std::to_string(3 * position / 2 + 25) + " %";
}

std::string hundredthsLabel(double value) { return format("%.2f", value); }

Nudged nudgeSlider(int position, int step, bool more) {
    const int p = std::clamp(more ? position + step : position - step, 0, 100);
    // The test looks at the clamped result, not at the movement, so pressing on at an end beeps
    // each time.
    return {p, p == 0 || p == 100};
}

int hueShiftArrow(int position, int delta) { return std::clamp(position + delta, -100, 100); }

std::string intentName(int32_t intent) {
    static constexpr const char* names[] = {"Default", "Accurate", "Saturation", "Photo", "Pleasant", "Logo"};
    return intent >= 0 && intent < 6 ? names[intent] : "";
}

std::string intentStatus(const GmaRecord& record) {
    return "Intent: " + std::to_string(record.intent) + " " + intentName(record.intent);
}

int nearestHueNode(const GmaRecord& record, double hue) {
    int best = 0;
    for (int k = 1; k < 12; ++k)
        if (std::fabs(record.hues[std::size_t(k)].angle - hue) < std::fabs(record.hues[std::size_t(best)].angle - hue))
            best = k;
    return best;
}

// The remainder keeps the sign of its operand, so 360 is added and the remainder taken again: -30
// becomes 330. A hue of 359.6 degrees rounds to 360 and ends as 0.
int hueDegrees(double hue) { return ((nint(hue * 180 / kPi) % 360) + 360) % 360; }

Jab pictureJab(ColourEngine& engine, PaletteColour colour) {
    const ColourModels& models = engine.models();
    Jab jab = models.RgbToJab(colour.red, colour.green, colour.blue);
    models.CorrectBlackChroma(jab);
    return jab;
}

PaletteColour screenColour(ColourEngine& engine, const Jab& jab) { return clipped(engine.models().JabToRgb(jab)); }

PaletteColour mappedScreenColour(ColourEngine& engine, PaletteColour colour) {
    Jab jab = pictureJab(engine, colour);
    engine.mapper().MapColour(jab.j, jab.ac, jab.bc);
    return screenColour(engine, jab);
}

PaletteColour nodeColour(const GmaRecord& record, int node) {
    // The unsigned type makes the shifts bring in zeros. Red is the low byte: 0x0080FF gives red
    // 255, green 128, blue 0.
    const uint32_t c = uint32_t(record.hues[std::size_t(node)].colour);
    return {uint8_t(c & 0xFF), uint8_t(c >> 8 & 0xFF), uint8_t(c >> 16 & 0xFF)};
}

ColourSelection selectColour(ColourEngine& engine, PaletteColour colour) {
    ColourSelection s;
    s.original = colour;
    const Jab jab = pictureJab(engine, colour);
    // Brought from atan2's -pi to pi into 0 to 2 pi, the range in which nearestHueNode expects its
    // hue.
    s.hue = std::atan2(jab.bc, jab.ac);
    if (s.hue < 0) s.hue += 2 * kPi;
    s.degrees = hueDegrees(s.hue);
    Jab mapped = jab;
    engine.mapper().MapColour(mapped.j, mapped.ac, mapped.bc);
    s.reproduction = screenColour(engine, mapped);
    s.mappedLab = engine.models().JabToLab(mapped);
    // Taken from the mapper, so the node's name and slider positions belong to the record that the
    // mapping above works with.
    const GmaRecord& record = engine.mapper().record;
    s.node = nearestHueNode(record, s.hue);
    const GmaHueEntry& node = record.hues[std::size_t(s.node)];
    s.hueShiftPosition = nint(100 * node.params[0]);
    s.darknessPosition = nint(100 * node.params[6]);
    // The degree sign of the status line is the diaeresis the window has always shown.
    s.status = format("RGB %d,%d,%d  Hue: %.2f\u00A8 (%s)  L*a*b* %.1f,%.1f,%.1f", colour.red, colour.green,
                      colour.blue, s.hue, node.name.c_str(), s.mappedLab.l, s.mappedLab.a, s.mappedLab.b);
    return s;
}

void setHueShift(GmaRecord& record, int node, int position) {
    record.hues[std::size_t(node)].params[0] = position / 100.0;
}

void setDarkness(GmaRecord& record, int node, int position) {
    record.hues[std::size_t(node)].params[6] = position / 100.0;
}

PatchRect patchRect(int row, int column, int n, int32_t width, int32_t height) {
    // Each right edge uses the same formula as the next patch's left edge, so the division
    // remainder leaves neither gaps nor overlaps: width 100 with n = 3 has edges 0, 33, 66 and
    // 100.
    return {column * width / n, row * height / n, (column + 1) * width / n, (row + 1) * height / n};
}

// The half step centres each patch in its band and keeps it off the poles: with n = 3 the bands
// are 20 degrees, so k = 0 lies at -80, k = 4 at 0 and k = 8 at 80.
double patchElevation(int k, int n) { return (k + 0.5) * 180.0 / (n * n) - 90.0; }

PatchColours patchColours(ColourEngine& engine, int k, int n, double hue) {
    const GamutMapper& mapper = engine.mapper();
    const double e = patchElevation(k, n) * kPi / 180;
    const double r = BoundaryRadius(mapper.source, 0, 300, e, hue, mapper.jd);
    // Spherical coordinates around the neutral point at J 50: the sine of the elevation gives the
    // lightness offset, and the cosine gives the chroma, which the hue splits into ac and bc.
    const Jab jab{50 + r * std::sin(e), r * std::cos(e) * std::cos(hue), r * std::cos(e) * std::sin(hue)};
    PatchColours c;
    c.original = clipped(engine.models().JabToMonitorRgb(jab));
    Jab mapped = jab;
    mapper.MapColour(mapped.j, mapped.ac, mapped.bc);
    c.reproduction = screenColour(engine, mapped);
    return c;
}

// The product is formed in 64 bits so that it cannot overflow. The clamp catches positions off the
// strip: with width 240, x = 239 gives 11, and x = 240 would give 12 but stays at 11.
int hueStripNode(int32_t x, int32_t width) { return width > 0 ? std::clamp(int(int64_t(x) * 12 / width), 0, 11) : 0; }

std::string hueStripHint(const GmaRecord& record, int node) {
    const GmaHueEntry& e = record.hues[std::size_t(node)];
    return "Hue: " + e.name + " (" + std::to_string(hueDegrees(e.angle)) + " Deg)";
}

std::vector<PaletteColour> hueShiftGradient(ColourEngine& engine, int node, int32_t width) {
    std::vector<PaletteColour> line;
    if (width <= 0) return line;
    // A reference into the mapper's own record, so that each value written in the loop takes part
    // in the next mapping. The old value must be written back before returning.
    double& shift = engine.mapper().record.hues[std::size_t(node)].params[0];
    const double kept = shift;
    const PaletteColour colour = nodeColour(engine.mapper().record, node);
    for (int32_t x = 0; x <= width; ++x) {
        // Runs from -1 at x = 0 to 1 at x = width, which makes width + 1 colours; at width 200, x
        // = 150 gives 0.5.
        shift = 2.0 * x / width - 1;
        line.push_back(mappedScreenColour(engine, colour));
    }
    shift = kept;
    return line;
}

// The inverse of the gradient's scale, so the marker stands over the colour of its position: -100
// falls at 0, 0 at the middle and 100 at width.
int32_t gradientMarkerX(int position, int32_t width) { return (position + 100) * width / 200; }

std::string gradientMarkerText(int position) { return std::to_string(position / 2) + " Deg."; }

PictureOffset pictureOffset(const SoftProofStore& proof, int32_t areaWidth, int32_t areaHeight) {
    // The offset is negative when the proof is larger than the area. A proof 300 wide in an area
    // of 100 starts at -100, so a click at x = 0 reaches picture column 100.
    return {(areaWidth - proof.width()) / 2, (areaHeight - proof.height()) / 2};
}

std::optional<PaletteColour> pictureColourAt(const SoftProofStore& proof, int32_t areaWidth, int32_t areaHeight,
                                             int32_t x, int32_t y) {
    if (proof.entries().size() < 2) return std::nullopt;
    const PictureOffset o = pictureOffset(proof, areaWidth, areaHeight);
    const int32_t px = x - o.x, py = y - o.y;
    // Must come before the index is formed, since a negative coordinate would turn into a huge
    // unsigned one.
    if (px < 0 || py < 0 || px >= proof.width() || py >= proof.height()) return std::nullopt;
    const int32_t index = proof.indexMap()[std::size_t(py) * std::size_t(proof.width()) + std::size_t(px)];
    return proof.entries()[std::size_t(index)].picture;
}

std::string numberedDescription(std::string_view desc, int n) {
    // Without " [" find returns npos and the whole description is kept. An old number is replaced
    // rather than added to: "Photo [2]" with n = 3 becomes "Photo [3]".
    std::string text(desc.substr(0, desc.find(" [")));
    text += " [" + std::to_string(n) + "]";
    if (text.size() > std::size_t(GmaRecord::kDescMax)) text.resize(std::size_t(GmaRecord::kDescMax));
    return text;
}

// The divisor is 50 mm in inches, 50 / 25.4, so the result is in pixels per inch: a width of 600
// gives 304.8, rounded to 305.
int32_t thumbnailResolution(int32_t storedWidth) { return nint(storedWidth / 1.968503937007874); }

std::filesystem::path nextSampleFileName(const std::filesystem::path& folder) {
    for (int n = 1;; ++n) {
        char name[24];
        std::snprintf(name, sizeof name, "GMW%.4d.GMW", n);
        std::filesystem::path file = folder / name;
        std::error_code error;  // an unreadable folder: the name is taken and the write reports it
        if (!std::filesystem::exists(file, error)) return file;
    }
}

std::vector<ProfilePreset> profilePresets(const IniFile& profile) {
    std::vector<ProfilePreset> presets;
    for (int n = 0; n <= 20; ++n) {
        const std::string section = "GMA_" + std::to_string(n);
        // A missing number is skipped and does not end the search, so the sections may have gaps.
        if (profile.keyExists(section, "DESC")) presets.push_back({section, profile.readString(section, "DESC", "")});
    }
    return presets;
}

std::optional<std::string> presetSection(const std::vector<ProfilePreset>& presets, std::string_view desc) {
    for (const ProfilePreset& p : presets)
        if (p.desc == desc) return p.section;
    return std::nullopt;
}

std::optional<std::string> intentSection(const IniFile& profile, int32_t intent) {
    for (int n = 0; n <= 20; ++n) {
        const std::string section = "GMA_" + std::to_string(n);
        // The existence test matters for intent -1: the default would otherwise match a section
        // that is not there. An existing section without RI# does match -1.
        if (profile.sectionExists(section) && profile.readInteger(section, "RI#", -1) == intent) return section;
    }
    return std::nullopt;
}

void saveGmaFile(GmaRecord& record, const std::filesystem::path& file, std::string_view profileFileName) {
    // This renames the caller's record too, not just the copy in the file.
    record.desc = file.filename().string().substr(0, std::size_t(GmaRecord::kDescMax));
    // Starts from empty text instead of the file's present content, so old sections are not
    // carried over into the new file.
    IniFile ini = IniFile::fromText("", file);
    ini.writeString(kGmaFileSection, "PROFILENAME", profileFileName);
    ini.writeInteger(kGmaFileSection, "COUNT", 1);
    WriteGmaSection(record, "GMW_0", ini);
    ini.flush();
}

OpenedGmaFile openGmaFile(GamutMapper& mapper, GmaRecord& record, const std::filesystem::path& file,
                          std::string_view profileFileName) {
    IniFile ini(file);
    const std::string profile = ini.readString(kGmaFileSection, "PROFILENAME", "");
    // Checked before the record is read, so a file without data leaves the caller's record as it
    // was.
    if (ini.readInteger(kGmaFileSection, "COUNT", 0) <= 0) return {GmaFileResult::NoData, "This file does not contain any GMA Data"};
    OpenedGmaFile opened{GmaFileResult::Loaded, {}};
    // The names are compared without regard to case. A mismatch only sets the result and the
    // message; the record is still replaced below.
    if (upper(profile) != upper(profileFileName)) {
        opened = {GmaFileResult::LoadedForOtherProfile,
                  "This GMA file was created for a different profile!\r\r" + profile + "\r" + std::string(profileFileName)};
    }
    mapper.ReadGmaSection(record, "GMW_0", ini);
    return opened;
}

}  // namespace vz
