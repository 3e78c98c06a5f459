// Profile files: name resolution, the device lookup table beside a profile, the
// description lines, the default gamut-mapping record in "GAM_0" and the swatches.
#include "profiles/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ini_file.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

using test::TempFolder;

// The unnamed stream is destroyed at the end of the statement, so the text is flushed and the file
// closed before a test reads it. Opening truncates, so writing the same path twice leaves just the
// second text, and binary mode keeps line ends and control bytes as given.
void writeText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Whether the name holds a slash decides: without one it goes below "Profiles" in the host folder,
// with one it comes back unchanged, even when relative as in "other/Vinyl.icc". A trailing slash
// on the host must not be doubled, and an empty name stays empty instead of turning into the
// folder's path.
TEST(ResolveProfilePath, BareNamesGoToProfilesBesideTheHost) {
    const struct { std::string_view name; std::string host; std::string resolved; } cases[] = {
        {"Vinyl.icc", "/opt/rip", "/opt/rip/Profiles/Vinyl.icc"},
        {"Vinyl.icc", "/opt/rip/", "/opt/rip/Profiles/Vinyl.icc"},
        {"My Vinyl (gloss).icc", "/opt/rip", "/opt/rip/Profiles/My Vinyl (gloss).icc"},
        {"/srv/profiles/Vinyl.icc", "/opt/rip", "/srv/profiles/Vinyl.icc"},
        {"other/Vinyl.icc", "/opt/rip", "other/Vinyl.icc"},
        {"", "/opt/rip", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveProfilePath(c.name, c.host), c.resolved) << c.name;
}

// A table named in the profile wins over "p.LUT" beside it, and its path is returned although no
// such file is written here. An empty value counts as no name, so the fifth row falls back to
// "p.LUT". Section and key match in any case.
TEST(ProfileDeviceLutPath, NamedTableRelativeToTheProfileElseTheLutBesideIt) {
    TempFolder dir;
    const std::filesystem::path profile = dir / "p.icc";
    const std::string folder = dir.path().string();
    const struct { std::string lookupTables; bool lutBeside; std::string expected; } cases[] = {
        {"[Lookup Tables]\nCIECAM97LUT=table.LUT\n", true, folder + "/table.LUT"},
        {"[Lookup Tables]\nCIECAM97LUT=sub/table.LUT\n", false, folder + "/sub/table.LUT"},
        {"[Lookup Tables]\nCIECAM97LUT=/srv/t.LUT\n", false, "/srv/t.LUT"},
        {"[lookup tables]\nciecam97lut=t.LUT\n", false, folder + "/t.LUT"},
        {"[Lookup Tables]\nCIECAM97LUT=\n", true, folder + "/p.LUT"},
        {"[Profile Info]\nProfile_Desc=x\n", true, folder + "/p.LUT"},
        {"[Profile Info]\nProfile_Desc=x\n", false, ""},
    };
    for (const auto& c : cases) {
        writeText(profile, c.lookupTables);
        // All rows share one folder, so a "p.LUT" left by an earlier row would give the last row a
        // path where it expects none. Removing a file that is not there is no error.
        std::filesystem::remove(dir / "p.LUT");
        if (c.lutBeside) writeText(dir / "p.LUT", "table");
        EXPECT_EQ(ProfileDeviceLutPath(profile), c.expected) << c.lookupTables;
    }
    EXPECT_EQ(ProfileDeviceLutPath(dir / "missing.icc"), "");
}

TEST(ProfileDescriptionLines, TwelveLabelledLinesWithDefaults) {
    TempFolder dir;
    // Each key feeds one fixed line. Only the first line of a group carries a label before the
    // tab, the others start with the tab itself, and the name comes from the file and not from a
    // key.
    writeText(dir / "Gloss Vinyl.icc",
              "[Profile Info]\nProfile_Desc=Gloss vinyl, eco-solvent\nInk_Set=CMYK+Or+Gr\nInk_Type=Eco solvent\n"
              "Ink_Code=ES-3\nInk_Name=Tri\nMedia_Type=Vinyl\nMedia_Desc=Gloss white\nMedia_Name=V-100\n"
              "Res=High quality\nDPI=720 x 720\n");
    EXPECT_EQ(ProfileDescriptionLines(dir / "Gloss Vinyl.icc"),
              (std::vector<std::string>{"Desc\tGloss vinyl, eco-solvent", "", "Name\tGloss Vinyl.icc",
                                        "Ink\tCMYK+Or+Gr", "\tEco solvent", "\tES-3", "\tTri", "Media\tVinyl",
                                        "\tGloss white", "\tV-100", "DPI\tHigh quality", "\t720 x 720"}));

    const std::vector<std::string> defaults{"Desc\tGeneric", "", "Name\tnone.icc", "Ink\tCMYK ???", "\tUnknown",
                                            "\t?", "\t?", "Media\tUnknown", "\t?", "\t?", "DPI\tNormal", "\t?"};
    EXPECT_EQ(ProfileDescriptionLines(dir / "none.icc"), defaults);
    // The length is passed because the text starts with a zero byte, where a plain C string would
    // end. The section header has no closing bracket, so no key is found and the defaults must
    // come back as for a missing file.
    writeText(dir / "none.icc", std::string("\x00\x01\xfe[Profile Info\n=\n\x1a\n", 20));
    EXPECT_EQ(ProfileDescriptionLines(dir / "none.icc"), defaults);
}

GmaRecord sampleRecord() {
    GmaRecord r;
    r.desc = "Vivid posters";
    r.intent = 2;
    r.method = 1;
    r.global = {0.5, 0.25, 0.75, 1.125, 0.0625, 2.0};
    for (int h = 0; h < 12; ++h)
        for (int k = 0; k < 10; ++k) r.hues[size_t(h)].params[size_t(k)] = (h * 10 + k) / 16.0 - 3.0;
    return r;
}

TEST(DefaultGma, WrittenToGam0AndReadBackLeavingGma0AndTheRestAlone) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "Profiles");
    const std::filesystem::path profile = dir / "Profiles" / "p.icc";
    writeText(profile,
              "[Search Info]\nProfile_Catagory=CLR\n\n[GMA_0]\nDESC=Standard\nRI#=0\n\n"
              "[GAM_0]\nDESC=old\nRI#=1\nDISSABLED=1\nEXTRA=kept\n\n");

    // The bare name is resolved to "Profiles" below the given folder. The read further down passes
    // the full path with an unrelated folder, which must then play no part.
    ASSERT_TRUE(WriteDefaultGma("p.icc", dir.path(), sampleRecord()));
    IniFile written(profile);
    EXPECT_EQ(written.readString("Search Info", "Profile_Catagory", ""), "CLR");
    EXPECT_EQ(written.readString("GMA_0", "DESC", ""), "Standard");
    EXPECT_EQ(written.readString("GAM_0", "EXTRA", ""), "kept");
    EXPECT_EQ(written.readString("GAM_0", "DESC", ""), "Vivid posters");

    GmaRecord read;
    // Global[0] survives the reset before a read, so a wrong start value proves that 0.5 really
    // came from the file.
    read.global[0] = 9.0;
    ReadDefaultGma(profile.string(), "/elsewhere", read);
    GmaRecord expected = sampleRecord();
    expected.disabled = true;  // DISSABLED is read but never written
    EXPECT_EQ(read, expected);
}

TEST(DefaultGma, MissingProfileReadsTheResetRecordAndIsNeverCreated) {
    TempFolder dir;
    // The record starts out filled, so that whatever the reset fails to clear shows up in the
    // comparison.
    GmaRecord record = sampleRecord();
    record.disabled = true;
    ReadDefaultGma("missing.icc", dir.path(), record);
    GmaRecord expected;
    expected.global[0] = 0.5;  // the reset keeps Global[0] and Disabled
    expected.disabled = true;
    EXPECT_EQ(record, expected);

    // Writing reports a missing profile or an empty name by returning false, not by throwing.
    EXPECT_FALSE(WriteDefaultGma("missing.icc", dir.path(), sampleRecord()));
    EXPECT_FALSE(std::filesystem::exists(dir / "Profiles" / "missing.icc"));
    EXPECT_FALSE(WriteDefaultGma("", dir.path(), sampleRecord()));
}

TEST(DefaultGma, BrokenGmaValueIsReported) {
    TempFolder dir;
    // The second of the seven numbers is no number. That has to surface as an exception and not
    // pass as a default, unlike a missing profile.
    writeText(dir / "p.icc", "[GAM_0]\nDESC=broken\nGMA=0.5,x,1,1,1,1,0\n");
    GmaRecord record;
    EXPECT_THROW(ReadDefaultGma((dir / "p.icc").string(), dir.path(), record), GmaSectionError);
}

TEST(ProfileSwatches, ReadsTheSectionAndNothingFromMissingFiles) {
    TempFolder dir;
    const std::string text =
        "[SWATCHES]\nCOUNT=3\n0=00,00,00,00,00,00, S,100.00,0.00,0.00,FFFFFF\n"
        "2=FF,0,80,00,00,00, C,20.50,1.25,-3.00,202020\n";
    writeText(dir / "p.icc", text);
    std::vector<SwatchLine> swatches = ReadProfileSwatches(dir / "p.icc");
    // COUNT says three but entry 1 is absent: the gap is skipped, so entry 2 lands at index 1. The
    // size is asserted first because the next lines index the vector.
    ASSERT_EQ(swatches.size(), 2u);
    EXPECT_EQ(swatches[0].type, SwatchType::Reference);
    EXPECT_EQ(swatches[0].inks, SwatchInks{});
    // Ink amounts are hexadecimal, with one digit allowed: FF, 0 and 80 become 255, 0 and 128.
    EXPECT_EQ(swatches[1].inks, (SwatchInks{255, 0, 128, 0, 0, 0}));
    EXPECT_TRUE(ReadProfileSwatches(dir / "missing.icc").empty());
    EXPECT_EQ(readText(dir / "p.icc"), text);  // reading leaves the file alone
}

}  // namespace
}  // namespace vz
