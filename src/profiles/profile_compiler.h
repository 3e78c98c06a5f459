// The profile compiler: from a profile's measured swatches (its "SWATCHES"
// section, or a CGATS measurement file) to the colour data the engine prints
// with: the device lookup table beside the profile (named by "CIECAM97LUT"),
// the printer gamut boundary ("GBD"), the media white and black points.
//
// The table holds, for every node of the 65^3 grid over the engine's lookup
// coordinates (CIECAM97 J, ac, bc of the L*a*b* model), the separation of the
// node's colour on the printer model fitted to the swatches: a moderate black
// and a total within the profile's UCR_MaxInk, so that the engine's black
// generation (reset: nothing moved) and its ink limit leave the amounts as they
// are. Nodes out of the printer's reach hold the nearest printable colour.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "colour/colour_conversions.h"
#include "colour/device_lut.h"
#include "colour/gamut_boundary.h"
#include "colour/gamut_mapping.h"
#include "profiles/cgats_reader.h"
#include "profiles/printer_model.h"
#include "profiles/printer_model_inverse.h"
#include "platform/error.h"

namespace vz {

class IniFile;

class ProfileCompileError : public Error {
public:
    explicit ProfileCompileError(const std::string& message) : Error(ErrorKind::Damaged, message) {}
};

// The swatches of a profile's "SWATCHES" section (ink fields 1..6, measured
// L*a*b* in fields 8..10). Throws ProfileCompileError for a malformed line.
std::vector<MeasuredSwatch> profileSwatches(const IniFile& profile);

// The number of planes of the job's table for the profile's ink set (its
// "INK_Set", else its "Inkset" number): 1 for MONO, 6 for CMYK_OrGr and
// CMYK_OrGr_LCLM, else 4 (the light inks are split from cyan and magenta).
int profileInkCount(const IniFile& profile);

struct DeviceLutBuild {
    DeviceLut table;
    ModelFitStatistics roundTrip;  // in-gamut nodes: table inks back through the model
    int inGamutNodes = 0;
    int nodes = 0;
};

// Fills the table by separating every node's colour. `step` 1 solves every
// node (first on the grid of every 4th node, then each node seeded from it);
// a larger step (2, 4, 8, 16) solves only that coarser grid and interpolates the
// rest, for quick tables. `progress` gets a fraction 0..1 now and then.
DeviceLutBuild buildDeviceLut(const Separator& separator, const ColourModels& models, int step,
                              const std::function<void(double)>& progress = {});

// The segment-maxima boundary of the printable colours (ink limit kept), and
// its black lightness.
struct PrinterGamut {
    GamutBoundary boundary;
    // From every sample, far finer than the boundary's sectors; none for a
    // printer without colours (black ink alone).
    std::optional<HueCusps> cusps;
    double blackJ = 0.0;
    double whiteJ = 100.0;
};
PrinterGamut buildPrinterGamut(const Separator& separator, const ColourModels& models);

struct CompileOptions {
    std::filesystem::path profile;
    std::filesystem::path measurements;  // empty: the profile's own swatches
    int step = 1;                        // see buildDeviceLut
    std::function<void(const std::string&)> progress;  // lines for the user, without '\n'
    // The measurements also become the profile's "SWATCHES" section (the
    // measured profile sheet read back).
    bool storeMeasurements = false;
    // An ICC output profile of the fitted printer written here as well (none: empty).
    std::filesystem::path icc;
};

struct CompileReport {
    int inks = 0;
    int swatches = 0;
    double yuleNielsen = 0.0;
    double inkLimit = 0.0;  // total, 1 per full ink
    ModelFitStatistics fit;
    ModelFitStatistics roundTrip;
    int inGamutNodes = 0;
    int nodes = 0;
    double seconds = 0.0;  // the table alone
    std::filesystem::path lut;
};

// Reads, fits, builds and writes: the table file beside the profile (the
// profile's name with ".LUT"), then the profile's keys. Throws
// ProfileCompileError with a message for the user on any failure; the profile
// is then left as it was.
CompileReport compileProfile(const CompileOptions& options);

// The lines the compiler prints.
std::string formatCompileReport(const CompileReport& report);

}  // namespace vz
