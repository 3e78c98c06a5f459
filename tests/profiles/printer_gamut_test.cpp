// The printer gamut boundary the compiler writes: it must hold what the
// printer prints, the light tints above the paper as well as the solids.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "colour/colour_conversions.h"
#include "colour/gamut_boundary_query.h"
#include "profiles/builtin_swatch_list.h"
#include "profiles/profile_compiler.h"
#include "profiles/virtual_printer.h"

namespace vz {
namespace {

PrinterModel cmykModel() {
    VirtualPrinter printer(VirtualInkSet::Cmyk);
    std::vector<MeasuredSwatch> swatches;
    for (const SwatchLine& line : builtinSwatchList()) {
        SwatchLine s = measureSwatch(printer, line);
        MeasuredSwatch m;
        for (int i = 0; i < 4; ++i) m.inks[std::size_t(i)] = s.inks[std::size_t(i)];
        m.lab = s.measured;
        swatches.push_back(m);
    }
    return PrinterModel::fit(swatches, 4);
}

struct Reach {
    double own = 0.0;       // the colour's distance from (J 50, 0, 0)
    double boundary = 0.0;  // the boundary's, in the same direction
};

Reach reachOf(const PrinterGamut& gamut, const ColourModels& models, const Lab& lab) {
    Jab p = models.LabToJab(lab);
    double c = std::hypot(p.ac, p.bc), theta = std::atan2(p.j - 50.0, c), r = std::hypot(c, p.j - 50.0);
    return {r, DistanceToBoundary(gamut.boundary, gamut.blackJ, 50.0, r, theta, std::atan2(p.bc, p.ac))};
}

TEST(PrinterGamut, HoldsTheSolidsAndTheLightTints) {
    PrinterModel model = cmykModel();
    Separator separator(model, SeparationSettings{3.0, 2.0, 1.0});
    ColourModels models;
    PrinterGamut gamut = buildPrinterGamut(separator, models);

    for (int i = 0; i < GamutBoundary::kHueSectors; ++i)
        for (int j = 0; j < GamutBoundary::kElevationSectors; ++j)
            ASSERT_TRUE(gamut.boundary.cell(i, j).filled()) << i << "," << j;
    EXPECT_NEAR(gamut.whiteJ, models.LabToJab(model.paper()).j, 1e-9);
    // The black is a neutral the printer prints, no darker than its darkest mix.
    ModelInks full{1.0, 1.0, 1.0, 1.0};
    EXPECT_GE(gamut.blackJ, models.LabToJab(model.predict(separator.limitInk(full))).j - 1e-9);
    EXPECT_LE(separator.solve(models.JabToLab({gamut.blackJ, 0.0, 0.0})).deltaE, 0.5);

    // Planes: 0 black, 1 cyan, 2 magenta, 3 yellow.
    struct Colour {
        const char* name;
        std::vector<int> planes;
    };
    const Colour colours[] = {{"cyan", {1}},         {"magenta", {2}},      {"yellow", {3}},      {"blue", {1, 2}},
                              {"green", {1, 3}},     {"red", {2, 3}}};
    for (const Colour& colour : colours) {
        // Light tints: where a coarse sampling left the boundary far inside.
        for (double amount : {0.05, 0.1, 0.25, 0.5}) {
            ModelInks x{};
            for (int p : colour.planes) x[std::size_t(p)] = amount;
            Reach reach = reachOf(gamut, models, model.predict(x));
            EXPECT_GE(reach.boundary, reach.own - 1.0) << colour.name << " at " << amount;
        }
        // Solids sit on sharp corners, which the chords between the segments'
        // farthest samples cut a little.
        ModelInks x{};
        for (int p : colour.planes) x[std::size_t(p)] = 1.0;
        Reach reach = reachOf(gamut, models, model.predict(x));
        EXPECT_GE(reach.boundary, 0.92 * reach.own) << colour.name << " solid";
    }
    // The black solid, at the bottom of the neutral axis.
    ModelInks black{};
    black[0] = 1.0;
    Reach reach = reachOf(gamut, models, model.predict(black));
    EXPECT_GE(reach.boundary, reach.own - 1.0);
}

}  // namespace
}  // namespace vz
