// vz-ppd-generator: writes the DO-540's PPD, with the profiles of a Profiles folder
// as the choices of the profile option. The build runs it on the sample profiles.
//
//   vz-ppd-generator --profiles DIR --out FILE [--version TEXT]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cups/job_options.h"
#include "platform/ini_file.h"

namespace {

using vzcups::Choice;
using vzcups::JobOption;

// A PPD measures in points, 72 to the inch, while the tables below are in millimetres.
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kWideMm = 1320.0, kNarrowMm = 1066.0;
constexpr double kLongestMm = 50000.0;  // the longest roll print offered

struct PageSize {
    const char* keyword;
    const char* label;
    double widthMm, lengthMm;
};

// Rolls of both carriages at a few lengths, and the sheets a shop cuts; any other
// length is a custom size.
constexpr PageSize kPageSizes[] = {
    {"Roll52x1m", "52 in roll, 1 m", kWideMm, 1000},   {"Roll52x2m", "52 in roll, 2 m", kWideMm, 2000},
    {"Roll52x5m", "52 in roll, 5 m", kWideMm, 5000},   {"Roll42x1m", "42 in roll, 1 m", kNarrowMm, 1000},
    {"Roll42x2m", "42 in roll, 2 m", kNarrowMm, 2000}, {"Roll42x5m", "42 in roll, 5 m", kNarrowMm, 5000},
    {"A0", "A0", 841, 1189},                            {"A1", "A1", 594, 841},
    {"A2", "A2", 420, 594},                             {"A3", "A3", 297, 420},
    {"A4", "A4", 210, 297},                             {"ARCHD", "Arch D, 24 x 36 in", 609.6, 914.4},
    {"ARCHE", "Arch E, 36 x 48 in", 914.4, 1219.2},
};

struct Resolution {
    const char* keyword;
    const char* label;
    int x, y;
};
// The first row is also the PPD's default resolution, so moving rows changes what a new queue
// prints at.
constexpr Resolution kResolutions[] = {
    {"720dpi", "720 x 720 dpi", 720, 720},
    {"720x360dpi", "720 x 360 dpi", 720, 360},
    {"540x360dpi", "540 x 360 dpi (draft)", 540, 360},
    {"360dpi", "360 x 360 dpi", 360, 360},
};

// Rounds to the nearest whole point: A4 at 210 x 297 mm becomes 595 x 842. All sizes in the PPD
// pass through here, so the same page has the same numbers in PageSize, ImageableArea and
// PaperDimension.
long points(double mm) { return std::lround(mm * kPointsPerMm); }

// A translation string as a PPD holds it: printable Latin-1, no ':' or '"', at most
// 80 bytes.
std::string label(std::string_view text) {
    // Unfit characters are dropped rather than replaced, and bytes beyond the eightieth are cut
    // without an error: "CMYK: gloss" becomes "CMYK gloss".
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != ':' && c != '"' && c != 0x7f && out.size() < 80) out += c;
    return out;
}

// An option keyword may hold printable ASCII but not space, ':' or '/'; at most 40.
bool isKeyword(std::string_view text) {
    return !text.empty() && text.size() <= 40 && std::all_of(text.begin(), text.end(), [](char c) {
        return c > 0x20 && c < 0x7f && c != ':' && c != '/';
    });
}

// The keyword is the file's stem, which the filter later turns back into a file name; the label is
// only shown to the user.
struct Profile {
    std::string keyword, label;
};

// A folder that cannot be opened gives an empty list instead of an exception, because the iterator
// is built with an error code. main then warns and still writes a PPD.
std::vector<Profile> findProfiles(const std::filesystem::path& folder) {
    std::vector<Profile> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path& p = entry.path();
        // The extension is compared exactly, so a file ending in .ICC is passed over without a
        // message.
        if (!entry.is_regular_file() || p.extension() != ".icc") continue;
        std::string keyword = p.stem().string();
        // The name cannot be repaired here, since the filter has to find the file by this very
        // keyword; an unfit one is skipped with a warning.
        if (!isKeyword(keyword)) {
            std::cerr << "vz-ppd-generator: skipping " << p << ": its name cannot be a PPD choice\n";
            continue;
        }
        vz::IniFile ini(p);
        found.push_back({keyword, label(ini.readString("Profile Info", "Profile_Desc", keyword))});
    }
    // Directory order is unspecified. Sorting makes the PPD the same from run to run and gives the
    // first-by-name default a fixed meaning.
    std::sort(found.begin(), found.end(), [](const Profile& a, const Profile& b) { return a.keyword < b.keyword; });
    return found;
}

// Opens an option block and writes its default; the caller must add the choices and then call
// closeUi with the same keyword. The default has to be one of those choices.
void openUi(std::ostream& o, std::string_view keyword, std::string_view text, std::string_view defaultChoice, int order) {
    o << "*OpenUI *" << keyword << '/' << text << ": PickOne\n";
    o << "*OrderDependency: " << order << " AnySetup *" << keyword << '\n';
    o << "*Default" << keyword << ": " << defaultChoice << '\n';
}

void closeUi(std::ostream& o, std::string_view keyword) { o << "*CloseUI: *" << keyword << "\n\n"; }

// Choices get an empty PostScript value because the filter reads the option by its keyword;
// nothing has to be executed for it.
void driverOption(std::ostream& o, const JobOption& option, int order) {
    openUi(o, option.keyword, option.label, option.defaultChoice, order);
    for (const Choice& c : option.choices) o << '*' << option.keyword << ' ' << c.keyword << '/' << c.label << ": \"\"\n";
    closeUi(o, option.keyword);
}

// Writes the sections in a fixed sequence: identification, the installable carriage with its
// constraints, page sizes, resolution, colour mode, profiles, then the driver's options. The
// version text goes between quotes unchanged, so it must not hold a quote itself.
void writePpd(std::ostream& o, const std::vector<Profile>& profiles, const std::string& version) {
    o << "*PPD-Adobe: \"4.3\"\n"
         "*% The Vezezu DO-540 solvent print-and-cut printer, printed through rastertovezezu.\n"
         "*FormatVersion: \"4.3\"\n"
         "*FileVersion: \"" << version << "\"\n"
         "*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n"
         "*PCFileName: \"VZDO540.PPD\"\n"
         "*Manufacturer: \"Vezezu\"\n"
         "*Product: \"(DO-540)\"\n"
         "*ModelName: \"Vezezu DO-540\"\n"
         "*ShortNickName: \"Vezezu DO-540\"\n"
         "*NickName: \"Vezezu DO-540, rastertovezezu " << version << "\"\n"
         "*1284DeviceID: \"MFG:Vezezu;MDL:DO-540;CMD:PJL,RTL,HPGL2;\"\n"
         "*PSVersion: \"(3010.000) 0\"\n"
         "*LanguageLevel: \"3\"\n"
         "*ColorDevice: True\n"
         "*DefaultColorSpace: RGB\n"
         "*FileSystem: False\n"
         "*Throughput: \"1\"\n"
         "*LandscapeOrientation: Plus90\n"
         "*TTRasterizer: Type42\n"
         "*cupsVersion: 2.4\n"
         "*cupsModelNumber: 540\n"
         "*cupsManualCopies: True\n"
         "*cupsFilter2: \"application/vnd.cups-raster application/vnd.vezezu-do 0 rastertovezezu\"\n\n";

    o << "*OpenGroup: InstallableOptions/Installable Options\n";
    driverOption(o, vzcups::kCarriageOption, 10);
    o << "*CloseGroup: InstallableOptions\n\n";
    // A 52-inch roll does not fit the 42-inch carriage.
    for (const PageSize& s : kPageSizes) {
        // Only the width decides: the 1320 mm rolls exceed 1066 mm and are constrained, while Arch
        // E at 914.4 mm fits both carriages.
        if (s.widthMm <= kNarrowMm) continue;
        // The conflict is written in both orders, so it is declared whichever of the two options
        // the user changes.
        o << "*UIConstraints: *Carriage 42in *PageSize " << s.keyword << '\n';
        o << "*UIConstraints: *PageSize " << s.keyword << " *Carriage 42in\n";
    }
    o << '\n';

    const char* defaultSize = kPageSizes[0].keyword;
    // PageSize and PageRegion are separate PPD keywords that need the same list of sizes and the
    // same default, so one loop writes both.
    for (const char* keyword : {"PageSize", "PageRegion"}) {
        openUi(o, keyword, "Media Size", defaultSize, 10);
        for (const PageSize& s : kPageSizes)
            o << '*' << keyword << ' ' << s.keyword << '/' << s.label << ": \"<</PageSize[" << points(s.widthMm) << ' '
              << points(s.lengthMm) << "]/ImagingBBox null>>setpagedevice\"\n";
        closeUi(o, keyword);
    }
    o << "*DefaultImageableArea: " << defaultSize << '\n';
    for (const PageSize& s : kPageSizes)
        o << "*ImageableArea " << s.keyword << '/' << s.label << ": \"0 0 " << points(s.widthMm) << ' ' << points(s.lengthMm)
          << "\"\n";
    o << "*DefaultPaperDimension: " << defaultSize << '\n';
    for (const PageSize& s : kPageSizes)
        o << "*PaperDimension " << s.keyword << '/' << s.label << ": \"" << points(s.widthMm) << ' ' << points(s.lengthMm)
          << "\"\n";
    // A custom size leaves five numbers on the PostScript stack in the order of the parameters
    // below. The three pops discard orientation and offsets; "5 -2 roll" then lifts width and
    // height above the three objects that open the dictionary and array. The limits come out as
    // 3742 points wide and 141732 long.
    o << "\n*MaxMediaWidth: \"" << points(kWideMm) << "\"\n"
      << "*MaxMediaHeight: \"" << points(kLongestMm) << "\"\n"
      << "*HWMargins: 0 0 0 0\n"
      << "*CustomPageSize True: \"pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice\"\n"
      << "*ParamCustomPageSize Width: 1 points 36 " << points(kWideMm) << '\n'
      << "*ParamCustomPageSize Height: 2 points 36 " << points(kLongestMm) << '\n'
      << "*ParamCustomPageSize WidthOffset: 3 points 0 0\n"
      << "*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
      << "*ParamCustomPageSize Orientation: 5 int 0 0\n\n";

    openUi(o, "Resolution", "Resolution", kResolutions[0].keyword, 10);
    for (const Resolution& r : kResolutions)
        o << "*Resolution " << r.keyword << '/' << r.label << ": \"<</HWResolution[" << r.x << ' ' << r.y
          << "]>>setpagedevice\"\n";
    closeUi(o, "Resolution");

    openUi(o, "ColorModel", "Colour Mode", "RGB", 10);
    // Both modes ask for interleaved RGB at 8 or 16 bits. A mode added here must also be one that
    // checkPage in the raster filter accepts, or its pages are refused.
    o << "*ColorModel RGB/RGB, 8 bits: \"<</cupsColorSpace 1/cupsColorOrder 0/cupsBitsPerColor 8>>setpagedevice\"\n"
         "*ColorModel RGB16/RGB, 16 bits: \"<</cupsColorSpace 1/cupsColorOrder 0/cupsBitsPerColor 16>>setpagedevice\"\n";
    closeUi(o, "ColorModel");

    // With no profiles the whole option is left out: a PickOne block needs a choice, and
    // profiles[0] would not exist.
    if (!profiles.empty()) {
        // The CMYK sample is the natural first choice; else the first by name.
        auto chosen = std::find_if(profiles.begin(), profiles.end(),
                                   [](const Profile& p) { return p.keyword == "VEZEZU_SOL_CMYK_NORMAL"; });
        openUi(o, vzcups::kProfileOption, "Profile", (chosen != profiles.end() ? *chosen : profiles[0]).keyword, 20);
        for (const Profile& p : profiles) o << '*' << vzcups::kProfileOption << ' ' << p.keyword << '/' << p.label << ": \"\"\n";
        closeUi(o, vzcups::kProfileOption);
    }
    // Numbering starts above the 10 and 20 used earlier, so the seven driver options take 30 to 36
    // in the order driverOptions gives.
    int order = 30;
    for (const JobOption* option : vzcups::driverOptions()) driverOption(o, *option, order++);
    o << "*% End of the DO-540 PPD\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path profiles, out;
    std::string version = "1.0";
    // Arguments are taken as pairs of flag and value. The condition i + 1 < argc stops before a
    // last flag that has no value, which the parity test below then reports.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--profiles") profiles = argv[i + 1];
        else if (flag == "--out") out = argv[i + 1];
        else if (flag == "--version") version = argv[i + 1];
        else {
            std::cerr << "vz-ppd-generator: unknown option " << flag << '\n';
            return 2;
        }
    }
    // The program name plus complete pairs makes argc odd; an even count means a flag without its
    // value.
    if (profiles.empty() || out.empty() || argc % 2 == 0) {
        std::cerr << "usage: vz-ppd-generator --profiles DIR --out FILE [--version TEXT]\n";
        return 2;
    }
    std::vector<Profile> found = findProfiles(profiles);
    if (found.empty()) std::cerr << "vz-ppd-generator: no profiles in " << profiles << '\n';
    // The PPD is written under a temporary name beside the target and renamed when complete, so a
    // failed write leaves an earlier PPD untouched. Being in the same folder keeps the rename
    // within one file system.
    std::filesystem::path temporary = out;
    temporary += ".part";
    {
        // The inner block closes the stream before the rename. The flush at its end brings
        // buffered write errors to light while the target is still unchanged.
        std::ofstream file(temporary, std::ios::binary);
        writePpd(file, found, version);
        if (!file.flush()) {
            std::cerr << "vz-ppd-generator: cannot write " << temporary << '\n';
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, out, ec);
    if (ec) {
        std::cerr << "vz-ppd-generator: cannot write " << out << ": " << ec.message() << '\n';
        return 1;
    }
    return 0;
}
