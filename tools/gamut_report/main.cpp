// vz-gamut-report: what a print with a profile looks like, in figures.
//
//   vz-gamut-report PROFILE [--printer-model standard|alternate] [--intent NAME|N]
//   vz-gamut-report --inks FILE --ink-set SET [--printer-model ...]
//
// The job's 65^3 RGB lookup table is built as a host builds it: a plug-in
// object, the profile chosen (data type 10) with its default gamut mapping
// (Choose_Plugin_Data 25) or the intent's record (data type 21), a job with
// RGB rows prepared. Every node's inks are printed on a virtual printer and the
// figures of vz::measurePrintQuality are printed. --inks takes another
// separation instead: 274625 lines of C M Y K [ink5 ink6] in percent, one per
// node in (red, green, blue) order with blue fastest, as ArgyllCMS's xicclu
// prints a device link's answers; the circle then reads the nearest nodes.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/recording_spooler.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "plugin/plugin.h"
#include "plugin/row_separation.h"
#include "plugin/status_window.h"
#include "profiles/printer_gamut_figures.h"
#include "profiles/profile_compiler.h"
#include "profiles/virtual_printer.h"

namespace {

using namespace vz;

constexpr const char* kUsage =
    "usage: vz-gamut-report PROFILE [--printer-model standard|alternate] [--intent perceptual|saturation|relative|absolute|N]\n"
    "                       [--ramps]\n"
    "       vz-gamut-report --inks FILE --ink-set CMYK|CMYK_OrGr [--printer-model standard|alternate]\n";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Quiet: the report is the output.
class QuietInteraction final : public SilentInteraction {
public:
    MessageAnswer messageBox(std::string_view text, std::string_view, MessageButtons buttons, MessageIcon) override {
        std::cerr << "vz-gamut-report: the driver says: " << text << "\n";
        return safeAnswer(buttons);
    }
};

std::optional<int> intentNumber(const std::string& name) {
    if (name == "perceptual") return 0;
    if (name == "relative") return 1;
    if (name == "saturation") return 2;
    if (name == "absolute") return 6;
    try {
        return std::stoi(name);
    } catch (...) {
        return std::nullopt;
    }
}

// Every node of the job's table and the row separation of any RGB colours.
struct JobTable {
    std::vector<NodeInks> nodes;
    RgbSeparation separate;
};

NodeInks inksOf(const uint8_t* planes[6], int count, std::size_t at) {
    NodeInks x{};
    for (int p = 0; p < count; ++p) x[std::size_t(p)] = uint8_t(255 - planes[p][at]);
    return x;
}

std::vector<NodeInks> jobTable(const std::filesystem::path& profile, std::optional<int> intent, RgbSeparation& separate,
                               std::shared_ptr<void>& keepAlive) {
    struct Host {
        std::filesystem::path dir;
        FileSettingsStore store;
        QuietInteraction ui;
        SteadyClock clock;
        RecordingSpooler spooler;
        HeadlessWindowFactory windows;
        Plugin plugin;
        explicit Host(std::filesystem::path d)
            : dir(d), store(d / "config"),
              plugin(PluginServices{store, ui, clock, spooler, windows, Folders{d / "host", d / "cache", d / "tmp"}}) {}
        ~Host() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    };
    char pattern[] = "/tmp/vz-gamut-report-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
    auto host = std::make_shared<Host>(pattern);
    keepAlive = host;
    Plugin& plugin = host->plugin;
    plugin.initialize(0);
    plugin.switches().disableLutCache = true;
    if (!plugin.setDatatype(10, std::filesystem::absolute(profile).string())) throw std::runtime_error("profile rejected");
    if (!plugin.chooseData(25)) throw std::runtime_error("the profile's default mapping cannot be read");
    // The ink set the profile prints, as riphost print --ink-set gives it.
    plugin.state().setInkSet(IniFile(profile).readInteger("PrintedSettings", "Inkset", 0));
    if (intent && !plugin.setDatatype(21, std::to_string(*intent))) throw std::runtime_error("intent rejected");
    int planes = profileInkCount(IniFile(profile)) == 6 ? 6 : 4;
    if (plugin.job().prepare(64, 1, 64, 1, 1, "gamut report")) throw std::runtime_error("the job cannot be prepared");
    const ColourLookupTable& table = plugin.job().lookupTable();
    if (!table.built()) throw std::runtime_error("the job built no table");
    planes = std::min(planes, table.planeCount());
    const uint8_t* plane[6] = {};
    for (int p = 0; p < planes; ++p) plane[p] = table.plane(p);
    std::vector<NodeInks> nodes(std::size_t(kFigureGrid) * kFigureGrid * kFigureGrid);
    for (std::size_t n = 0; n < nodes.size(); ++n) nodes[n] = inksOf(plane, planes, n);

    // Each colour as a flat run of pixels, as the job separates an area of it.
    separate = [host, planes](std::span<const Rgb> colours) {
        constexpr int kRun = 64;
        const ColourLookupTable& t = host->plugin.job().lookupTable();
        RowSeparator rows;
        rows.allocate(kRun, t.planeCount());
        std::vector<NodeInks> out;
        for (const Rgb& c : colours) {
            std::vector<uint8_t> r(kRun, uint8_t(c.r)), g(kRun, uint8_t(c.g)), b(kRun, uint8_t(c.b));
            rows.separate(1, b.data(), g.data(), r.data(), nullptr, kRun, t);
            // The run's mean amounts: what the eye sees of the alternating nodes.
            std::array<int, 6> sum{};
            for (int x = 0; x < kRun; ++x)
                for (int p = 0; p < planes; ++p) sum[std::size_t(p)] += 255 - rows.inkRow(p)[x];
            NodeInks mean{};
            for (int p = 0; p < planes; ++p) mean[std::size_t(p)] = uint8_t((sum[std::size_t(p)] + kRun / 2) / kRun);
            out.push_back(mean);
        }
        return out;
    };
    return nodes;
}

std::vector<NodeInks> readInks(const std::string& file, RgbSeparation& separate) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    std::vector<NodeInks> nodes;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<double> v;
        double x;
        while (words >> x) v.push_back(x);
        if (v.empty()) continue;
        if (v.size() != 4 && v.size() != 6) throw std::runtime_error(file + ": a line without 4 or 6 amounts: " + line);
        // C M Y K [ink5 ink6] in percent to plane order K C M Y ink5 ink6.
        const int plane[6] = {1, 2, 3, 0, 4, 5};
        NodeInks inks{};
        for (std::size_t c = 0; c < v.size(); ++c)
            inks[std::size_t(plane[c])] = uint8_t(std::lround(std::clamp(v[c], 0.0, 100.0) * 2.55));
        nodes.push_back(inks);
    }
    if (nodes.size() != std::size_t(kFigureGrid) * kFigureGrid * kFigureGrid)
        throw std::runtime_error(file + ": " + std::to_string(nodes.size()) + " nodes, not 274625");
    separate = [nodes](std::span<const Rgb> colours) {
        std::vector<NodeInks> out;
        auto at = [](int v) { return v > 254 ? 64 : (v + 2) / 4; };
        for (const Rgb& c : colours) out.push_back(nodes[std::size_t(at(c.r)) * 4225 + std::size_t(at(c.g)) * 65 + std::size_t(at(c.b))]);
        return out;
    };
    return nodes;
}

// The grey ramp and the ramps to black every fourth node: L*a*b* as printed.
std::string formatRamps(const std::vector<NodeInks>& nodes, const PrintedColour& print) {
    const char* names[] = {"grey", "red", "yellow", "green", "cyan", "blue", "magenta"};
    const int corner[7][3] = {{1, 1, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
    std::string out;
    for (int r = 0; r < 7; ++r) {
        out.append(names[r]).append(" to black:");
        for (int t = 64; t >= 0; t -= 4) {
            Lab lab = print(nodes[std::size_t(corner[r][0] * t) * 4225 + std::size_t(corner[r][1] * t) * 65 +
                                  std::size_t(corner[r][2] * t)]);
            out.append(" ").append(formatFixed(lab.l, 1)).append("/").append(formatFixed(lab.a, 1)).append("/").append(formatFixed(lab.b, 1));
        }
        out.append("\n");
    }
    return out;
}

int run(int argc, char** argv) {
    std::string profile, inks, inkSet, modelName = "standard", intentName;
    bool ramps = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError(a + " needs a value");
            return argv[++i];
        };
        if (a == "--printer-model") modelName = value();
        else if (a == "--intent") intentName = value();
        else if (a == "--inks") inks = value();
        else if (a == "--ink-set") inkSet = value();
        else if (a == "--ramps") ramps = true;
        else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (!a.empty() && a[0] == '-') throw UsageError("unknown option " + a);
        else if (profile.empty()) profile = a;
        else throw UsageError("one profile only");
    }
    if (profile.empty() == inks.empty()) throw UsageError("a profile or --inks");
    auto variant = virtualPrinterVariantFromName(modelName);
    if (!variant) throw UsageError("unknown printer model " + modelName);
    std::optional<int> intent;
    if (!intentName.empty() && !(intent = intentNumber(intentName))) throw UsageError("unknown intent " + intentName);

    if (inkSet.empty() && !profile.empty()) {
        IniFile ini{std::filesystem::path(profile)};
        inkSet = ini.readString("Search Info", "INK_Set", profileInkCount(ini) == 6 ? "CMYK_OrGr" : "CMYK");
    }
    auto set = virtualInkSetFromName(inkSet.empty() ? "CMYK" : inkSet);
    if (!set) throw UsageError("unknown ink set " + inkSet);
    VirtualPrinter printer(*set, *variant);
    PrintedColour print = [&printer](const NodeInks& x) {
        VirtualInkAmounts amounts{};
        std::copy(x.begin(), x.end(), amounts.begin());
        return printer.measurePrinted(amounts);
    };

    RgbSeparation separate;
    std::shared_ptr<void> host;
    std::vector<NodeInks> nodes = inks.empty() ? jobTable(profile, intent, separate, host) : readInks(inks, separate);
    PrinterHueChroma limit(print, printer.printedPlaneCount());
    PrintQualityFigures f = measurePrintQuality(nodes, separate, print, limit);
    std::string name = (inks.empty() ? profile : inks) + " on the " + modelName + " printer" +
                       (intentName.empty() ? "" : ", intent " + intentName);
    std::cout << formatPrintQuality(name, f);
    if (ramps) {
        std::cout << formatRamps(nodes, print);
        for (const std::string& place : f.reversalPlaces) std::cout << "reversal: " << place << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "vz-gamut-report: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "vz-gamut-report: " << e.what() << "\n";
        return 1;
    }
}
