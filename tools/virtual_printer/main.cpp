// vz-virtual-printer: "prints" swatches on the virtual solvent printer and
// "measures" them, filling in the measured L*a*b* and display colour of every
// swatch line, and optionally writes the measurements for ArgyllCMS.
//
//   vz-virtual-printer --ink-set SET [--noise SIGMA] [--seed N] [--cgats FILE] IN [OUT]
//   vz-virtual-printer --ink-set SET [--noise SIGMA] [--seed N] [--cgats FILE] --builtin [OUT]
//   vz-virtual-printer --ink-set SET --lab K,C,M,Y[,E1,E2]
//
// IN is either a text file of swatch lines, one a line, or a profile whose
// "SWATCHES" section holds them; OUT gets the same form back (the profile with
// only its swatches changed). Without OUT, or with "-", the lines go to
// standard output. --lab takes decimal amounts 0..255 in plane order (black,
// cyan, magenta, yellow, then the ink set's extra inks). --as-printed takes the
// swatches' inks as a job's table planes and splits the light inks from cyan
// and magenta as the print engine does (the sample profiles of those ink sets). --printer alternate
// prints on the second virtual printer, which colour work is checked on too.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "profiles/builtin_swatch_list.h"
#include "profiles/swatch_line.h"
#include "profiles/virtual_printer.h"

namespace {

using namespace vz;

constexpr const char* kUsage =
    "usage: vz-virtual-printer --ink-set CMYK|CMYK_OrGr|CMYK_LCLM|CMYK_OrGr_LCLM|CMYK_LCLM_MCMM\n"
    "                          [--printer standard|alternate] [--noise SIGMA] [--seed N] [--cgats FILE]\n"
    "                          [--as-printed] (IN | --builtin) [OUT]\n"
    "       vz-virtual-printer --ink-set SET [--printer P] --lab K,C,M,Y[,E1,E2]\n";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::optional<VirtualInkSet> inkSet;
    VirtualPrinterVariant variant = VirtualPrinterVariant::Standard;
    double noise = 0.0;
    uint64_t seed = 1;
    std::string cgats;
    bool builtin = false;
    bool asPrinted = false;
    std::string lab;
    std::vector<std::string> files;
};

template <typename T>
T parseNumber(const std::string& text, const char* what) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) throw UsageError(std::string("bad ") + what + ": " + text);
    return value;
}

Options parseArguments(int argc, char** argv) {
    Options o;
    auto value = [&](int& i) -> std::string {
        if (i + 1 >= argc) throw UsageError(std::string(argv[i]) + " needs a value");
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--ink-set") {
            std::string name = value(i);
            o.inkSet = virtualInkSetFromName(name);
            if (!o.inkSet)
                throw UsageError("unknown ink set " + name + " (CMYK, CMYK_OrGr, CMYK_LCLM, CMYK_OrGr_LCLM or CMYK_LCLM_MCMM)");
        } else if (a == "--printer") {
            std::string name = value(i);
            auto variant = virtualPrinterVariantFromName(name);
            if (!variant) throw UsageError("unknown printer " + name + " (standard or alternate)");
            o.variant = *variant;
        } else if (a == "--noise") {
            o.noise = parseNumber<double>(value(i), "noise");
            if (!(o.noise >= 0.0 && o.noise < 100.0)) throw UsageError("noise must be 0 .. 100 Delta E");
        } else if (a == "--seed") {
            o.seed = parseNumber<uint64_t>(value(i), "seed");
        } else if (a == "--cgats") {
            o.cgats = value(i);
        } else if (a == "--builtin") {
            o.builtin = true;
        } else if (a == "--as-printed") {
            o.asPrinted = true;
        } else if (a == "--lab") {
            o.lab = value(i);
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            throw UsageError("unknown option " + a);
        } else {
            o.files.push_back(a);
        }
    }
    if (!o.inkSet) throw UsageError("--ink-set is required");
    return o;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeText(const std::string& path, const std::string& text) {
    if (path.empty() || path == "-") {
        std::cout << text;
        return;
    }
    writeFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<SwatchLine> parseLines(const std::string& text, const std::string& source) {
    std::vector<SwatchLine> swatches;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::string error;
        std::optional<SwatchLine> s = tryParseSwatchLine(line, &error);
        if (!s) throw std::runtime_error(source + ":" + std::to_string(number) + ": " + error);
        swatches.push_back(*s);
    }
    return swatches;
}

int printLab(const VirtualPrinter& printer, const std::string& list) {
    VirtualInkAmounts amounts{};
    std::size_t start = 0;
    int plane = 0;
    for (;;) {
        std::size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (plane >= printer.planeCount()) throw UsageError("more amounts than the ink set's planes");
        unsigned v = parseNumber<unsigned>(item, "ink amount");
        if (v > 255) throw UsageError("ink amount above 255: " + item);
        amounts[plane++] = static_cast<uint8_t>(v);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    Lab lab = printer.measure(amounts);
    std::printf("%s %s %s\n", formatFixed(lab.l, 2).c_str(), formatFixed(lab.a, 2).c_str(), formatFixed(lab.b, 2).c_str());
    return 0;
}

int run(int argc, char** argv) {
    Options o = parseArguments(argc, argv);
    VirtualPrinter printer(*o.inkSet, o.variant);
    if (!o.lab.empty()) {
        if (!o.files.empty() || o.builtin) throw UsageError("--lab takes no files");
        return printLab(printer, o.lab);
    }
    std::size_t inputs = o.builtin ? 0 : 1;
    if (o.files.size() < inputs || o.files.size() > inputs + 1) throw UsageError("expected " + std::string(o.builtin ? "[OUT]" : "IN [OUT]"));
    std::string out = o.files.size() > inputs ? o.files.back() : "-";

    std::vector<SwatchLine> swatches;
    std::optional<IniFile> profile;
    if (o.builtin) {
        swatches = builtinSwatchList();
    } else {
        std::string text = readText(o.files[0]);
        IniFile ini = IniFile::fromText(text, o.files[0]);
        if (ini.sectionExists(kSwatchSection)) {
            swatches = readSwatches(ini);
            profile.emplace(std::move(ini));
        } else {
            swatches = parseLines(text, o.files[0]);
        }
    }

    MeasurementNoise noise(o.noise, o.seed);
    for (SwatchLine& s : swatches) s = measureSwatch(printer, s, &noise, o.asPrinted);

    if (profile) {
        writeSwatches(*profile, swatches);
        writeText(out, profile->text());
    } else {
        std::string text;
        for (const SwatchLine& s : swatches) text += formatSwatchLine(s) + "\n";
        writeText(out, text);
    }
    if (!o.cgats.empty()) writeText(o.cgats, formatCgatsTi3(*o.inkSet, swatches));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "vz-virtual-printer: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "vz-virtual-printer: " << e.what() << "\n";
        return 1;
    }
}
