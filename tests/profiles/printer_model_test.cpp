// The printer model fitted to the built-in swatch list as the virtual printer
// measures it, and the separation that inverts it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "colour/delta_e.h"
#include "profiles/builtin_swatch_list.h"
#include "profiles/printer_model.h"
#include "profiles/printer_model_inverse.h"
#include "profiles/virtual_printer.h"

namespace vz {
namespace {

// Fits a PrinterModel to the built-in swatches as a virtual printer measures them, then compares
// the model's predictions, its derivatives and the Separator that inverts it with that same
// printer. The CMYK tests share one printer and one fitted model, while the six-ink and refusal
// tests build their own. Ink amounts are bytes on the printer's side and fractions from 0 to 1 on
// the model's, with black as plane 0, then cyan, magenta and yellow.
std::vector<MeasuredSwatch> measuredBuiltinList(const VirtualPrinter& printer) {
    std::vector<MeasuredSwatch> out;
    for (const SwatchLine& s : builtinSwatchList()) {
        MeasuredSwatch m;
        std::copy(s.inks.begin(), s.inks.end(), m.inks.begin());
        m.lab = printer.measure(s.inks);
        out.push_back(m);
    }
    return out;
}

// Random amounts of the first `inks` planes within a total of three full inks.
std::vector<VirtualInkAmounts> randomPrintable(int inks, int count, unsigned seed) {
    // A given seed repeats the same patches on every run, though the distribution's mapping may
    // differ between standard libraries.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> amount(0, 255);
    std::vector<VirtualInkAmounts> out;
    // A patch over the total is dropped whole and drawn again, not scaled down: four planes at 200
    // make 800 and are rejected, four at 190 make 760 and stay.
    while (int(out.size()) < count) {
        VirtualInkAmounts a{};
        int total = 0;
        // The assignment runs first, so the total adds the byte actually stored. Planes from
        // `inks` upwards keep their zero.
        for (int i = 0; i < inks; ++i) total += a[i] = uint8_t(amount(random));
        if (total <= 765) out.push_back(a);
    }
    return out;
}

// Set up once for the whole suite, so a test that changed the printer or the model would affect
// the tests after it.
struct CmykFixture : ::testing::Test {
    static void SetUpTestSuite() {
        // The printer has to exist first, because the fit on the next line measures its swatches
        // with it.
        printer = new VirtualPrinter(VirtualInkSet::Cmyk);
        model = new PrinterModel(PrinterModel::fit(measuredBuiltinList(*printer), 4));
    }
    static void TearDownTestSuite() {
        delete model;
        delete printer;
    }
    static VirtualPrinter* printer;
    static PrinterModel* model;
};
VirtualPrinter* CmykFixture::printer = nullptr;
PrinterModel* CmykFixture::model = nullptr;

TEST_F(CmykFixture, FitsTheSwatchesAndPredictsPatchesItNeverSaw) {
    // The vectors compare exactly, so the fit has to give the same doubles as dividing the byte by
    // 255.0; 0x60 is 96, about 0.376.
    EXPECT_EQ(model->inks(), 4);
    // The four-ink grid of the list makes 0x60 a level of every ink.
    EXPECT_EQ(model->levels(1), (std::vector<double>{0.0, 0x60 / 255.0, 1.0}));
    EXPECT_LT(model->fitStatistics().meanDeltaE, 0.5);
    EXPECT_LT(model->fitStatistics().p95DeltaE, 1.2);
    EXPECT_LT(deltaE2000(model->paper(), printer->paperWhite()), 0.01);

    // Random mixes test the model between its swatches. The bounds are therefore looser than those
    // on the fit itself: a mean of 1.0 where the swatches are allowed 0.5.
    std::vector<double> d;
    for (const VirtualInkAmounts& a : randomPrintable(4, 300, 7)) {
        std::array<uint8_t, kModelMaxInks> b{};
        std::copy_n(a.begin(), kModelMaxInks, b.begin());
        d.push_back(deltaE2000(model->predictBytes(b), printer->measure(a)));
    }
    ModelFitStatistics s = summariseDeltaE(d);
    EXPECT_LT(s.meanDeltaE, 1.0);
    EXPECT_LT(s.p95DeltaE, 2.0);
}

TEST_F(CmykFixture, JacobianMatchesFiniteDifferences) {
    // Points inside cells, away from the kinks of the coverage curves.
    const ModelInks points[] = {{0.1, 0.2, 0.3, 0.05}, {0.5, 0.7, 0.13, 0.9}, {0.02, 0.83, 0.61, 0.47}};
    // Central differences: each ink moves 1e-6 up and down, and the change is divided by 2e-6. A
    // kink between the two points would blend two slopes and match neither. In the Jacobian the
    // row is the Lab component and the column the ink.
    for (const ModelInks& x : points) {
        std::array<ModelInks, 3> jac{};
        model->predict(x, jac);
        for (int i = 0; i < 4; ++i) {
            ModelInks up = x, down = x;
            up[i] += 1e-6;
            down[i] -= 1e-6;
            Lab a = model->predict(up), b = model->predict(down);
            double numeric[3] = {(a.l - b.l) / 2e-6, (a.a - b.a) / 2e-6, (a.b - b.b) / 2e-6};
            // The tolerance grows with the slope: 0.001 where the slope is zero, 0.101 where it is
            // 100.
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(jac[c][i], numeric[c], 1e-3 * (1.0 + std::fabs(numeric[c]))) << i << c;
        }
    }
}

TEST_F(CmykFixture, SeparatesPrintableColoursWithinTheInkLimit) {
    // The first setting is the ink limit in full inks, and the totals below are held to it.
    Separator separator(*model, SeparationSettings{3.0, 2.0, 1.0});
    std::vector<double> printed;
    for (const VirtualInkAmounts& a : randomPrintable(4, 60, 11)) {
        // The target is a colour the printer really made within three full inks, so a large error
        // points to the model or the solver, not to an impossible request.
        Lab wanted = printer->measure(a);
        Separation s = separator.solve(wanted);
        EXPECT_LT(s.deltaE, 0.2) << wanted.l << " " << wanted.a << " " << wanted.b;
        double total = 0;
        VirtualInkAmounts out{};
        for (int i = 0; i < 4; ++i) {
            total += s.inks[i];
            EXPECT_GE(s.inks[i], 0.0);
            EXPECT_LE(s.inks[i], 1.0);
            // Rounding to whole bytes adds up to half a level of error per ink, just as a real
            // print would.
            out[i] = uint8_t(std::lround(s.inks[i] * 255));
        }
        EXPECT_LE(total, 3.0 + 1e-9);
        // The separator's own deltaE is judged by the model; this one is judged by the printer, so
        // it also contains the model's error and the rounding.
        printed.push_back(deltaE2000(printer->measure(out), wanted));
    }
    EXPECT_LT(summariseDeltaE(printed).meanDeltaE, 1.0);

    // A neutral grey is printed with black, a light pastel without.
    Separation grey = separator.solve(Lab{50, 0, 0});
    EXPECT_GT(grey.inks[0], 0.2);
    Separation pastel = separator.solve(Lab{85, 10, 10});
    EXPECT_LT(pastel.inks[0], 0.02);
}

TEST_F(CmykFixture, OutOfReachGivesTheNearestPrintableColour) {
    Separator separator(*model, SeparationSettings{2.4, 2.0, 1.0});
    for (Lab wanted : {Lab{50, 120, 0}, Lab{100, 0, 0}, Lab{0, 0, 0}, Lab{60, -100, 80}}) {
        Separation s = separator.solve(wanted);
        double total = 0;
        // The sum runs over the unused planes too, so stray ink there would also break the limit.
        for (double v : s.inks) total += v;
        EXPECT_LE(total, 2.4 + 1e-9);
        // No start point does better than the answer.
        for (double k : {0.0, 0.5, 1.0})
            for (double c : {0.0, 0.5, 1.0}) {
                // Nine start points, some above the limit themselves: k = 1 and c = 1 ask for 1 +
                // 1 + 0 + 1 = 3 inks against 2.4. The 0.5 slack lets another start come out
                // slightly closer without failing.
                Separation other = separator.solve(wanted, ModelInks{k, c, 1.0 - c, c});
                EXPECT_GE(deltaE76(other.reached, wanted) + 0.5, deltaE76(s.reached, wanted));
            }
    }
}

TEST(PrinterModelFit, SixInksAndTheirReach) {
    VirtualPrinter printer(VirtualInkSet::CmykOrGr);
    PrinterModel model = PrinterModel::fit(measuredBuiltinList(printer), 6);
    // Orange gets only its two ends as levels, where cyan in the four-ink fit also has one at
    // 0x60.
    EXPECT_EQ(model.levels(4), (std::vector<double>{0.0, 1.0}));
    EXPECT_LT(model.fitStatistics().meanDeltaE, 0.5);
    // Orange widens the gamut: a strong orange is reached better with it.
    Separator six(model, SeparationSettings{3.0, 2.0, 1.0});
    // 0xF0 is about 0.94 of full orange, over an eighth each of magenta and yellow.
    Lab orange = printer.measure(VirtualInkAmounts{0, 0, 0x20, 0x20, 0xF0, 0, 0, 0});
    Separation s = six.solve(orange);
    EXPECT_LT(s.deltaE, 0.5);
    EXPECT_GT(s.inks[4], 0.5);
}

TEST(PrinterModelFit, RefusesSwatchesThatCannotCarryAModel) {
    VirtualPrinter printer(VirtualInkSet::Cmyk);
    const std::vector<MeasuredSwatch> good = measuredBuiltinList(printer);
    struct Case {
        const char* name;
        std::function<void(std::vector<MeasuredSwatch>&)> spoil;
        const char* message;
    };
    // The paper case looks at the first four planes only, so a patch of an extra ink alone would
    // be removed too. The mix-up repeats the inks of patch 20 with a* moved by 25, giving two
    // colours for one recipe.
    const Case cases[] = {
        {"no paper", [](auto& s) { std::erase_if(s, [](const MeasuredSwatch& m) { return !(m.inks[0] | m.inks[1] | m.inks[2] | m.inks[3]); }); }, "paper"},
        {"no cyan alone", [](auto& s) { std::erase_if(s, [](const MeasuredSwatch& m) { return m.inks[1] && !(m.inks[0] | m.inks[2] | m.inks[3]); }); }, "no patch of cyan alone"},
        {"not a colour", [](auto& s) { s[5].lab.l = std::nan(""); }, "no measured colour"},
        {"mix-up", [](auto& s) { s.push_back(s[20]); s.back().lab.a += 25; }, "inconsistent"},
        {"too few", [](auto& s) { s.resize(10); }, "too few"},
    };
    for (const Case& c : cases) {
        // Each case spoils its own copy, so no damage carries over to the next.
        std::vector<MeasuredSwatch> s = good;
        c.spoil(s);
        try {
            PrinterModel::fit(s, 4);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const PrinterModelError& e) {
            // Only part of the message is compared. An exception of another type is not caught
            // here and fails the test.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace vz
