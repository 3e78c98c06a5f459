// The monitor the soft proof is shown on: its record (primaries, gammas, white,
// flare, viewing field, palette level), the named records of "Monitors.ini",
// how the record reaches the colour engine, and the arithmetic of the monitor
// setup window's boxes and sliders.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "colour/ciecam97.h"
#include "colour/colour_engine.h"

namespace vz {

struct MonitorRecord {
    static constexpr int kDescMax = 20;
    std::string desc = "Default Monitor";
    Xyz red{0.4124, 0.2126, 0.0193};
    double redGamma = 2.2;
    Xyz green{0.3576, 0.7152, 0.1192};
    double greenGamma = 2.2;
    Xyz blue{0.1805, 0.0722, 0.9505};
    double blueGamma = 2.2;
    Xyz white{0.95, 1.0, 1.089};
    Xyz flare{0.95, 1.0, 1.089};
    double fieldBrightness = 80.0;
    double flareRatio = 0.01;
    int32_t paletteLevel = 1500;
    bool operator==(const MonitorRecord&) const = default;
};

// The soft proof's palette level: 500..2000.
int32_t clampPaletteLevel(double level);

// Hands the record to the engine's monitor model; false (the model unchanged)
// when the record gives no model (a singular set of primaries, a white or field
// of no light).
bool applyMonitorRecord(ColourEngine& engine, const MonitorRecord& record);

// "Monitors.ini": sections MON_0 .. MON_20, MON_0 the current monitor.
class MonitorFile {
public:
    static constexpr int kSections = 21;
    explicit MonitorFile(std::filesystem::path path) : path_(std::move(path)) {}
    // $XDG_CONFIG_HOME/Kestrawyn/Monitors.ini (else ~/.config/...), beside the
    // driver's other settings; empty when the user has no home.
    static std::filesystem::path defaultPath();
    const std::filesystem::path& path() const { return path_; }

    // Section MON_n into the record, every key defaulting to what it holds; a
    // missing file or section leaves it as it was.
    void read(int section, MonitorRecord& record) const;
    // Writes the record as MON_n; throws FileError when the file cannot be written.
    void write(int section, const MonitorRecord& record) const;

    // The list of the window: the sections that have a DESC, in order.
    struct Entry {
        int section = 0;
        std::string desc;
    };
    std::vector<Entry> list() const;
    // Where "Add Current to List" puts a new record: the first section number
    // after those listed that is not taken; nullopt when all 21 are.
    std::optional<int> newSection() const;

private:
    std::filesystem::path path_;
};

// The boxes show numbers fixed with 5 decimals; what is typed is read as a
// number, 0 when empty or not one.
std::string monitorFieldText(double value);
double readMonitorField(std::string_view text);
// What the three primaries add up to (the labels under the blue primary).
Xyz primariesWhite(const MonitorRecord& record);

// The sliders: field brightness 1..100 (e^(position / 10)), flare ratio 0..50
// (position / 1000), gamma 1..254 (level^gamma = 0.5 at position / 255).
inline constexpr int kFieldBrightnessMax = 100;
inline constexpr int kFlareRatioMax = 50;
int fieldBrightnessPosition(double fieldBrightness);  // nint(10 ln b), at most max - 1; 1 when no log
double fieldBrightnessAt(int position);
int flareRatioPosition(double flareRatio);  // nint(1000 r), 0 when not a number
double flareRatioAt(int position);
int gammaPosition(double gamma);  // nint(255 * 0.5^(1 / gamma)), 0..255
double gammaAt(int position);     // ln 0.5 / ln(position / 255)
// The arrow buttons beside the two sliders: the new position, or nullopt when
// the button does nothing there.
std::optional<int> sliderArrow(int position, int maximum, bool up);

// The "Display Palette (# of Colors)" choices and the level each puts in the box.
struct PaletteChoice {
    const char* caption;
    int32_t level;
};
inline constexpr std::array<PaletteChoice, 5> kPaletteChoices{{{"Default (1200)", 1200},
                                                               {"Quick (500)", 500},
                                                               {"Normal (1000)", 1000},
                                                               {"Good (1500)", 1500},
                                                               {"Hi-Quality (2000)", 2000}}};

// "Add Current to List": the name proposed (the selected item's text when an
// item after the first is selected, else "Untitled" + count + 1) and whether an
// answer overwrites the selected item.
std::string proposedMonitorName(const std::vector<MonitorFile::Entry>& list, int selected);
bool answerOverwritesSelection(const std::vector<MonitorFile::Entry>& list, int selected, std::string_view answer);

}  // namespace vz
