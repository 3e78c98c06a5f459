#include "profiles/profile_compiler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>

#include "colour/delta_e.h"
#include "colour/gamut_boundary_storage.h"
#include "colour/gma_section.h"
#include "platform/ini_file.h"
#include "profiles/default_gamut_mapping.h"
#include "profiles/icc_export.h"
#include "profiles/ink_set_names.h"
#include "profiles/swatch_line.h"
#include "profiles/virtual_printer.h"

namespace vz {

namespace {

// A node counts as printable when its separation lands this close.
constexpr double kInGamutDeltaE = 0.5;
// Lightness kept above the darkest neutral the model reaches: its darkest mixes
// are its least certain, and greys should end on a black that prints neutral.
constexpr double kNeutralBlackMargin = 1.5;

std::string fixed(double v, int decimals) { return formatFixed(v, decimals); }

InkAmounts quantise(const ModelInks& x, int inks, int limit255) {
    InkAmounts bytes{};
    int total = 0;
    for (int i = 0; i < inks; ++i) {
        bytes[i] = uint8_t(std::clamp<long>(std::lround(x[i] * 255.0), 0, 255));
        total += bytes[i];
    }
    // Rounding must not carry a node over the limit.
    while (total > limit255) {
        int largest = -1;
        for (int i = 1; i < inks; ++i)
            if (bytes[i] > 0 && (largest < 0 || bytes[i] > bytes[largest])) largest = i;
        if (largest < 0) break;
        --bytes[largest];
        --total;
    }
    return bytes;
}

Lab nodeColour(const ColourModels& models, int iu, int iv, int iw) {
    LutCoords c{iu / 32.0 - 1.0, iv / 32.0 - 1.0, iw / 32.0 - 1.0};
    Lab lab = models.JabToLab(LutCoordsToJab(c));
    // The corners of the grid lie far outside any real colour; keep their
    // targets finite and in a range the solver's steps can handle.
    if (!std::isfinite(lab.l) || !std::isfinite(lab.a) || !std::isfinite(lab.b)) lab = {50.0 + 50.0 * c.w, 0.0, 0.0};
    lab.l = std::clamp(lab.l, 0.0, 100.0);
    lab.a = std::clamp(lab.a, -250.0, 250.0);
    lab.b = std::clamp(lab.b, -250.0, 250.0);
    return lab;
}

ModelInks mix(const ModelInks& a, const ModelInks& b, double t) {
    ModelInks out{};
    for (int i = 0; i < kModelMaxInks; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
    return out;
}

}  // namespace

std::vector<MeasuredSwatch> profileSwatches(const IniFile& profile) {
    std::vector<SwatchLine> lines;
    try {
        lines = readSwatches(profile);
    } catch (const SwatchLineError& e) {
        throw ProfileCompileError(profile.path().string() + ": " + e.what());
    }
    std::vector<MeasuredSwatch> out;
    for (const SwatchLine& s : lines) {
        MeasuredSwatch m;
        for (int i = 0; i < kSwatchInkCount; ++i) m.inks[i] = s.inks[i];
        m.lab = s.measured;
        out.push_back(m);
    }
    return out;
}

int profileInkCount(const IniFile& profile) {
    std::string name = profile.readString("Search Info", "INK_Set", "");
    if (name.empty()) name = std::string(InkSetName(profile.readInteger("PrintedSettings", "Inkset", 0)));
    if (name == "MONO") return 1;
    // The job's table fills six planes for the sets with orange and green; the
    // print engine splits light (and middle) inks from cyan and magenta.
    if (name == "CMYK_OrGr" || name == "CMYK_OrGr_LCLM") return 6;
    return 4;
}

DeviceLutBuild buildDeviceLut(const Separator& separator, const ColourModels& models, int step,
                              const std::function<void(double)>& progress) {
    if (step != 1 && step != 2 && step != 4 && step != 8 && step != 16)
        throw ProfileCompileError("the table step must be 1, 2, 4, 8 or 16");
    const int inks = separator.model().inks();
    const int limit255 = int(std::floor(separator.settings().inkLimit * 255.0 + 1e-6));
    const int coarse = step == 1 ? 4 : step;
    const int nc = DeviceLut::kLast / coarse + 1;
    auto at = [nc](int a, int b, int c) { return (std::size_t(a) * nc + b) * nc + c; };
    std::vector<Separation> grid(std::size_t(nc) * nc * nc);

    DeviceLutBuild out;
    std::vector<double> roundTrip;
    auto record = [&](int iu, int iv, int iw, const ModelInks& inksAt, bool inGamut, const Lab& wanted) {
        InkAmounts bytes = quantise(inksAt, inks, limit255);
        out.table.setNode(iu, iv, iw, bytes);
        ++out.nodes;
        if (inGamut) {
            std::array<uint8_t, kModelMaxInks> b{};
            std::copy(bytes.begin(), bytes.end(), b.begin());
            roundTrip.push_back(deltaE2000(separator.model().predictBytes(b), wanted));
        }
    };
    const double coarseShare = step == 1 ? 0.15 : 1.0;
    int reported = -1;
    auto tell = [&](double fraction) {
        int percent = int(fraction * 100.0);
        if (progress && percent / 5 != reported / 5) {
            reported = percent;
            progress(fraction);
        }
    };

    // The coarse grid: each node seeded from the one below it in lightness,
    // with fresh starts where that seed ends far from a printable answer.
    for (int a = 0; a < nc; ++a) {
        for (int b = 0; b < nc; ++b) {
            for (int c = 0; c < nc; ++c) {
                Lab wanted = nodeColour(models, a * coarse, b * coarse, c * coarse);
                Separation s = c > 0 ? separator.solve(wanted, grid[at(a, b, c - 1)].inks) : separator.solve(wanted);
                if (c > 0 && s.deltaE > kInGamutDeltaE) {
                    Separation fresh = separator.solve(wanted);
                    if (fresh.deltaE < s.deltaE) s = fresh;
                }
                grid[at(a, b, c)] = s;
            }
            tell(coarseShare * double(a * nc + b + 1) / double(nc * nc));
        }
    }

    for (int iu = 0; iu <= DeviceLut::kLast; ++iu) {
        for (int iv = 0; iv <= DeviceLut::kLast; ++iv) {
            for (int iw = 0; iw <= DeviceLut::kLast; ++iw) {
                int a = std::min(iu / coarse, nc - 2), b = std::min(iv / coarse, nc - 2), c = std::min(iw / coarse, nc - 2);
                double fu = double(iu - a * coarse) / coarse, fv = double(iv - b * coarse) / coarse,
                       fw = double(iw - c * coarse) / coarse;
                auto g = [&](int da, int db, int dc) -> const Separation& { return grid[at(a + da, b + db, c + dc)]; };
                ModelInks seed = mix(mix(mix(g(0, 0, 0).inks, g(0, 0, 1).inks, fw), mix(g(0, 1, 0).inks, g(0, 1, 1).inks, fw), fv),
                                     mix(mix(g(1, 0, 0).inks, g(1, 0, 1).inks, fw), mix(g(1, 1, 0).inks, g(1, 1, 1).inks, fw), fv), fu);
                double worst = 0.0;
                for (int k = 0; k < 8; ++k) worst = std::max(worst, g(k >> 2, (k >> 1) & 1, k & 1).deltaE);
                Lab wanted = nodeColour(models, iu, iv, iw);
                bool onCoarse = iu % coarse == 0 && iv % coarse == 0 && iw % coarse == 0;
                if (onCoarse) {
                    const Separation& s = grid[at(iu / coarse, iv / coarse, iw / coarse)];
                    record(iu, iv, iw, s.inks, s.deltaE <= kInGamutDeltaE, wanted);
                } else if (step == 1) {
                    Separation s = separator.solve(wanted, seed);
                    if (s.deltaE > worst + 0.5) {
                        Separation fresh = separator.solve(wanted);
                        if (fresh.deltaE < s.deltaE) s = fresh;
                    }
                    record(iu, iv, iw, s.inks, s.deltaE <= kInGamutDeltaE, wanted);
                } else {
                    record(iu, iv, iw, separator.limitInk(seed), worst <= kInGamutDeltaE, wanted);
                }
            }
        }
        tell(coarseShare + (1.0 - coarseShare) * double(iu + 1) / double(DeviceLut::kGridSize));
    }
    out.inGamutNodes = int(roundTrip.size());
    out.roundTrip = summariseDeltaE(std::move(roundTrip));
    return out;
}

PrinterGamut buildPrinterGamut(const Separator& separator, const ColourModels& models) {
    const PrinterModel& model = separator.model();
    const int inks = model.inks();
    PrinterGamut out;
    ResetBoundary(out.boundary, 0.0);
    out.blackJ = 100.0;
    HueCuspSampler cusps;
    auto add = [&](const ModelInks& x) {
        if (x[0] > separator.settings().inkLimit) return;  // black alone over the limit
        Jab jab = models.LabToJab(model.predict(separator.limitInk(x)));
        if (std::isfinite(jab.j)) {
            AddSample(out.boundary, jab.j, jab.ac, jab.bc);
            out.blackJ = std::min(out.blackJ, jab.j);
            cusps.add(jab.j, jab.ac, jab.bc);
        }
    };

    // A coarse grid over the whole ink space: the paper, the darkest black and
    // the mixes the ink limit cuts.
    const int gridLevels = inks <= 4 ? 13 : 7;
    std::array<int, kModelMaxInks> index{};
    for (;;) {
        ModelInks x{};
        for (int i = 0; i < inks; ++i) x[i] = index[i] / double(gridLevels - 1);
        add(x);
        int i = 0;
        while (i < inks && ++index[i] == gridLevels) index[i++] = 0;
        if (i == inks) break;
    }

    // The surface of the printable colours is that of the faces of the ink
    // cube on which two inks vary and every other ink is either absent or full:
    // the ramps and two-ink mixes from the paper up, the same over full inks
    // down to the solids and overprints. A coarse grid misses most of it: the
    // lightest tint above the paper is a twelfth of an ink, and the few light
    // mixes it has land in far apart hue segments, so the fills join the cusps
    // straight to the paper and the light saturated colours fall outside. Each
    // face is sampled densely, closer spaced near no ink, where a small amount
    // moves the colour most.
    const int faceLevels = inks <= 4 ? 65 : 49;
    std::vector<double> amounts(static_cast<std::size_t>(faceLevels));
    for (int k = 0; k < faceLevels; ++k) amounts[std::size_t(k)] = std::pow(k / double(faceLevels - 1), 1.5);
    for (int u = 0; u < inks; ++u) {
        for (int v = u + 1; v < inks; ++v) {
            // Every setting, absent or full, of the other inks.
            for (int fixed = 0; fixed < (1 << (inks - 2)); ++fixed) {
                ModelInks x{};
                for (int i = 0, bit = 0; i < inks; ++i)
                    if (i != u && i != v) x[i] = (fixed >> bit++) & 1 ? 1.0 : 0.0;
                for (double a : amounts) {
                    x[u] = a;
                    for (double b : amounts) {
                        x[v] = b;
                        add(x);
                    }
                }
            }
        }
    }
    if (inks == 1) {
        for (double a : amounts) {
            ModelInks x{};
            x[0] = a;
            add(x);
        }
    }

    out.cusps = cusps.result();

    out.whiteJ = std::min(models.LabToJab(model.paper()).j, 100.0);
    // The darkest neutral the printer prints, not the darkest of its colours
    // (a deep purple on some inks): greys end there.
    for (double l = 0.0; l < 50.0; l += 0.5) {
        if (separator.solve(Lab{l, 0.0, 0.0}).deltaE > kInGamutDeltaE) continue;
        Jab neutral = models.LabToJab(Lab{l + kNeutralBlackMargin, 0.0, 0.0});
        if (std::isfinite(neutral.j)) out.blackJ = std::clamp(neutral.j, out.blackJ, out.whiteJ - 1.0);
        break;
    }
    for (int i = 0; i < GamutBoundary::kHueSectors; ++i) FillAlongElevation(out.boundary, i, out.blackJ, out.whiteJ);
    for (int j = 0; j < GamutBoundary::kElevationSectors; ++j) FillAlongHue(out.boundary, j);
    return out;
}

CompileReport compileProfile(const CompileOptions& options) {
    auto say = [&](const std::string& line) {
        if (options.progress) options.progress(line);
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(options.profile, ec))
        throw ProfileCompileError("no such profile: " + options.profile.string());
    IniFile profile(options.profile);
    CompileReport report;
    report.inks = profileInkCount(profile);

    std::vector<MeasuredSwatch> swatches;
    if (!options.measurements.empty()) {
        std::ifstream in(options.measurements, std::ios::binary);
        if (!std::filesystem::is_regular_file(options.measurements, ec) || !in)
            throw ProfileCompileError("no such measurement file: " + options.measurements.string());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        swatches = parseCgatsMeasurements(text, options.measurements.string());
        if (swatches.empty()) throw ProfileCompileError(options.measurements.string() + ": no measurements");
    } else {
        swatches = profileSwatches(profile);
        if (swatches.empty())
            throw ProfileCompileError(options.profile.string() + ": no measured swatches (section SWATCHES)");
    }
    // Planes the ink set does not print were never on the paper.
    for (MeasuredSwatch& s : swatches)
        for (int i = report.inks; i < kModelMaxInks; ++i) s.inks[i] = 0;
    report.swatches = int(swatches.size());

    int limit = profile.readInteger("PrintedSettings", "UCR_MaxInk", 1020);
    if (limit <= 0) throw ProfileCompileError(options.profile.string() + ": UCR_MaxInk must be positive");
    report.inkLimit = std::min(limit, 255 * report.inks) / 255.0;

    say("fitting the printer model to " + std::to_string(swatches.size()) + " swatches");
    std::optional<PrinterModel> model;
    try {
        model = PrinterModel::fit(swatches, report.inks);
    } catch (const PrinterModelError& e) {
        throw ProfileCompileError(std::string(e.what()));
    }
    report.fit = model->fitStatistics();
    report.yuleNielsen = model->yuleNielsen();

    Separator separator(*model, SeparationSettings{report.inkLimit, 2.0, 1.0});
    // The engine's L*a*b* model adopts the profile's media white when it loads
    // the profile; the table is built with the same model.
    ColourModels models;
    const Xyz paper = modelLabToXyz(model->paper());
    models.setMediaWhite({paper.x / paper.y, 1.0, paper.z / paper.y});
    models.ReinitModels();
    say("separating the lookup table");
    auto start = std::chrono::steady_clock::now();
    DeviceLutBuild table = buildDeviceLut(separator, models, options.step, [&](double f) {
        say("  " + std::to_string(int(f * 100.0 + 0.5)) + " %");
    });
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.roundTrip = table.roundTrip;
    report.inGamutNodes = table.inGamutNodes;
    report.nodes = table.nodes;

    say("building the gamut boundary");
    PrinterGamut gamut;
    try {
        gamut = buildPrinterGamut(separator, models);
    } catch (const GamutBoundaryError& e) {
        throw ProfileCompileError(std::string("the gamut boundary cannot be built: ") + e.what());
    }

    report.lut = options.profile;
    report.lut.replace_extension(".LUT");
    try {
        table.table.write(report.lut);
    } catch (const std::exception& e) {
        throw ProfileCompileError("cannot write " + report.lut.string() + ": " + e.what());
    }

    const MeasuredSwatch* darkest = &swatches.front();
    for (const MeasuredSwatch& s : swatches)
        if (s.lab.l < darkest->lab.l) darkest = &s;
    Xyz white = modelLabToXyz(model->paper());
    Xyz black = modelLabToXyz(darkest->lab);
    if (options.storeMeasurements && !options.measurements.empty()) {
        // Written only now: a profile whose table failed keeps its own swatches.
        std::vector<SwatchLine> lines;
        for (const MeasuredSwatch& m : swatches) {
            SwatchLine line;
            std::copy_n(m.inks.begin(), kSwatchInkCount, line.inks.begin());
            line.type = line.inks == SwatchInks{} ? SwatchType::Reference : SwatchType::Measured;
            line.measured = m.lab;
            line.display = labToDisplayColour(m.lab);
            lines.push_back(line);
        }
        writeSwatches(profile, lines);
    }
    profile.writeString("Lookup Tables", "CIECAM97LUT", report.lut.filename().string());
    WriteBoundary(gamut.boundary, gamut.blackJ, profile);
    if (gamut.cusps) WriteHueCusps(*gamut.cusps, profile);
    // A profile made by hand keeps its own gamut mappings. The perceptual
    // record is also the profile's default (GAM_0).
    if (!profile.sectionExists("GMA_0")) {
        std::vector<GmaRecord> mappings = intentGamutMappings();
        for (std::size_t n = 0; n < mappings.size(); ++n)
            WriteGmaSection(mappings[n], "GMA_" + std::to_string(n), profile);
        WriteGmaSection(mappings.front(), "GAM_0", profile);
    }
    profile.writeFixed("WhitePoint", "Xn", white.x, 6);
    profile.writeFixed("WhitePoint", "Yn", white.y, 6);
    profile.writeFixed("WhitePoint", "Zn", white.z, 6);
    profile.writeFixed("BlackPoint", "Xn", black.x, 6);
    profile.writeFixed("BlackPoint", "Yn", black.y, 6);
    profile.writeFixed("BlackPoint", "Zn", black.z, 6);
    try {
        profile.flush();
    } catch (const std::exception& e) {
        throw ProfileCompileError("cannot rewrite " + options.profile.string() + ": " + e.what());
    }
    // After the profile: a profile compiled whole stays so when its ICC form fails.
    if (!options.icc.empty()) {
        say("writing the ICC profile " + options.icc.string());
        try {
            writeIccOutputProfile(separator, options.icc,
                                  profile.readString("Profile Info", "Profile_Desc", options.profile.stem().string()));
        } catch (const IccExportError& e) {
            throw ProfileCompileError(e.what());
        }
    }
    return report;
}

std::string formatCompileReport(const CompileReport& r) {
    std::string out;
    out += "inks " + std::to_string(r.inks) + ", swatches " + std::to_string(r.swatches) + ", Yule-Nielsen n " +
           fixed(r.yuleNielsen, 2) + ", ink limit " + fixed(r.inkLimit * 100.0, 0) + " %\n";
    out += "fit on the swatches: mean Delta E 2000 " + fixed(r.fit.meanDeltaE, 2) + ", 95th percentile " +
           fixed(r.fit.p95DeltaE, 2) + ", max " + fixed(r.fit.maxDeltaE, 2) + "\n";
    out += "round trip of the table: " + std::to_string(r.inGamutNodes) + " of " + std::to_string(r.nodes) +
           " nodes in gamut, mean Delta E 2000 " + fixed(r.roundTrip.meanDeltaE, 2) + ", 95th percentile " +
           fixed(r.roundTrip.p95DeltaE, 2) + ", max " + fixed(r.roundTrip.maxDeltaE, 2) + "\n";
    out += "table separated in " + fixed(r.seconds, 1) + " s, written to " + r.lut.string() + "\n";
    return out;
}

}  // namespace vz
