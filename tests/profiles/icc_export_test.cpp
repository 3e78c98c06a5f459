// The ICC export read back by LittleCMS: the device colours of the swatches
// through its tables match the printer model, PCS to device separates in-gamut
// colours so the model prints them back, and ArgyllCMS reads the file too.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <fstream>

#include "colour/delta_e.h"
#include "profiles/builtin_swatch_list.h"
#include "profiles/icc_export.h"
#include "profiles/virtual_printer.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

struct Exported {
    test::TempFolder folder;
    std::filesystem::path file;
    std::vector<MeasuredSwatch> swatches;
    std::optional<PrinterModel> model;
};

std::unique_ptr<Exported> exportFor(VirtualInkSet set, VirtualPrinterVariant variant, int inks) {
    auto e = std::make_unique<Exported>();
    const VirtualPrinter printer(set, variant);
    for (const SwatchLine& s : builtinSwatchInks()) {
        MeasuredSwatch m;
        std::copy_n(s.inks.begin(), kSwatchInkCount, m.inks.begin());
        for (int i = inks; i < kModelMaxInks; ++i) m.inks[std::size_t(i)] = 0;
        SwatchInks printed{};
        std::copy_n(m.inks.begin(), kSwatchInkCount, printed.begin());
        m.lab = printer.measure(printed);
        e->swatches.push_back(m);
    }
    e->model = PrinterModel::fit(e->swatches, inks);
    e->file = e->folder / "medium.icc";
    writeIccOutputProfile(Separator(*e->model, SeparationSettings{3.0, 2.0, 1.0}), e->file, "Test medium");
    return e;
}

TEST(IccExport, LittleCmsTransformsTheSwatchesAsTheModelPrintsThem) {
    struct Case {
        VirtualInkSet set;
        VirtualPrinterVariant variant;
        int inks;
    };
    for (const Case& c : {Case{VirtualInkSet::Cmyk, VirtualPrinterVariant::Standard, 4},
                          Case{VirtualInkSet::Cmyk, VirtualPrinterVariant::Alternate, 4},
                          Case{VirtualInkSet::CmykOrGr, VirtualPrinterVariant::Standard, 6}}) {
        SCOPED_TRACE(std::to_string(c.inks) + " inks, variant " + std::to_string(int(c.variant)));
        std::unique_ptr<Exported> e = exportFor(c.set, c.variant, c.inks);
        cmsHPROFILE icc = cmsOpenProfileFromFile(e->file.c_str(), "r");
        ASSERT_NE(icc, nullptr);
        EXPECT_EQ(cmsGetDeviceClass(icc), cmsSigOutputClass);
        EXPECT_EQ(cmsGetColorSpace(icc), c.inks == 4 ? cmsSigCmykData : cmsSig6colorData);
        EXPECT_GE(cmsGetProfileVersion(icc), 4.0);
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        const cmsUInt32Number format = c.inks == 4 ? TYPE_CMYK_DBL : (COLORSPACE_SH(PT_MCH6) | CHANNELS_SH(6) | BYTES_SH(0) | FLOAT_SH(1));
        // The tables as they are, not resampled into a device link.
        cmsHTRANSFORM forward = cmsCreateTransform(icc, format, lab, TYPE_Lab_DBL, INTENT_ABSOLUTE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        cmsHTRANSFORM relative = cmsCreateTransform(icc, format, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        cmsHTRANSFORM back = cmsCreateTransform(lab, TYPE_Lab_DBL, icc, format, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        ASSERT_NE(forward, nullptr);
        ASSERT_NE(relative, nullptr);
        ASSERT_NE(back, nullptr);
        const int order[6] = {1, 2, 3, 0, 4, 5};  // C M Y K then the extras
        double worst = 0.0, worstBack = 0.0;
        for (const MeasuredSwatch& s : e->swatches) {
            double device[6];
            for (int i = 0; i < c.inks; ++i) device[i] = s.inks[std::size_t(order[i])] / 255.0 * 100.0;  // ink spaces are 0..100 in floating point
            cmsCIELab out;
            cmsDoTransform(forward, device, &out, 1);
            const Lab model = e->model->predictBytes(s.inks);
            worst = std::max(worst, deltaE2000({out.L, out.a, out.b}, model));
            // Back to the device through the separation table: printed, the same colour again.
            cmsCIELab pcs;
            cmsDoTransform(relative, device, &pcs, 1);
            double again[6] = {};
            cmsDoTransform(back, &pcs, again, 1);
            ModelInks x{};
            for (int i = 0; i < c.inks; ++i) x[std::size_t(order[i])] = again[i] / 100.0;
            worstBack = std::max(worstBack, deltaE2000(e->model->predict(x), model));
        }
        EXPECT_LT(worst, 1.0);
        // The six-ink separation table has 17 nodes an axis, the four-ink one 33.
        EXPECT_LT(worstBack, c.inks == 4 ? 3.0 : 6.0);
        cmsDeleteTransform(forward);
        cmsDeleteTransform(relative);
        cmsDeleteTransform(back);
        cmsCloseProfile(lab);
        cmsCloseProfile(icc);
    }
}

TEST(IccExport, ArgyllReadsTheProfile) {
    const std::filesystem::path iccdump = "/usr/bin/iccdump";
    if (!std::filesystem::exists(iccdump)) GTEST_SKIP() << "ArgyllCMS's iccdump is not installed";
    // Some builds of ArgyllCMS read no version 4 profile at all (LittleCMS's own sRGB in that form shows it).
    test::TempFolder scratch;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsSetProfileVersion(srgb, 4.3);
    const std::string probe = (scratch / "srgb4.icc").string();
    ASSERT_TRUE(cmsSaveProfileToFile(srgb, probe.c_str()));
    cmsCloseProfile(srgb);
    const test::CommandResult probeDump = test::runCommand(iccdump, {"-v", "1", probe}, {}, scratch);
    if (probeDump.exitCode != 0) GTEST_SKIP() << "this ArgyllCMS build reads no version 4 profiles: " << probeDump.err;
    std::unique_ptr<Exported> e = exportFor(VirtualInkSet::Cmyk, VirtualPrinterVariant::Standard, 4);
    test::CommandResult dump = test::runCommand(iccdump, {"-v", "2", e->file.string()}, {}, e->folder);
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_NE(dump.out.find("AToB0"), std::string::npos);
    EXPECT_NE(dump.out.find("BToA0"), std::string::npos);
}

}  // namespace
}  // namespace vz
