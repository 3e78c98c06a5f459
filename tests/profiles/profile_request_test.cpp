// The profile request record, the wizard's remembered values, lists and summary.
#include "profiles/profile_request.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/temp_folder.h"

namespace vz {
namespace {

// Fills the fields with f0 to f20 by position, so a test can tell from a value which field it came
// from, then sets the two that SummariseRequest insists on. A test that needs an incomplete record
// has to clear one of them again.
ProfileRequestRecord sampleRecord() {
    ProfileRequestRecord r;
    for (int i = 0; i < kRequestFieldCount; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "f%d", i);
        r.fields[std::size_t(i)] = name;
    }
    r[RequestField::BusinessName] = "Sign Shop";
    r[RequestField::Email] = "shop@example.org";
    return r;
}

TEST(ProfileRequest, RecordLaysOutTwentyOneFieldsOfFortyCharacters) {
    ProfileRequestRecord r = sampleRecord();
    r[RequestField::Email] = std::string(45, 'e');  // stored as its first 40
    r[RequestField::MediaCode] = "X9";
    const auto bytes = r.toBytes();
    // 21 fields of 41 bytes, one length byte and 40 characters, make 861. Email is at index 7, so
    // its length byte is at 7 * 41 = 287 and its last character at 327; the last field starts at
    // 20 * 41 = 820.
    EXPECT_EQ(bytes.size(), 861u);
    EXPECT_EQ(bytes[287], 40);
    EXPECT_EQ(bytes[287 + 40], 'e');
    EXPECT_EQ(bytes[820], 2);
    EXPECT_EQ(bytes[821], 'X');
    // The two characters of X9 end at byte 822, and the unused byte after them has to be zero.
    EXPECT_EQ(bytes[823], 0);
    const ProfileRequestRecord back = ProfileRequestRecord::fromBytes(bytes);
    EXPECT_EQ(back[RequestField::Email], std::string(40, 'e'));
    EXPECT_EQ(back[RequestField::BusinessName], "Sign Shop");
    // a two-byte character across the 40th byte is left out whole, never split
    EXPECT_EQ(CutRequestField(std::string(39, 'a') + "\xC3\x89z"), std::string(39, 'a'));
}

TEST(ProfileRequest, ListsAndResolutionButtons) {
    ASSERT_EQ(PrinterModelPresets().size(), 96u);
    EXPECT_EQ(PrinterModelPresets().front(), "ACCUPLOT 3800");
    EXPECT_EQ(PrinterModelPresets()[2], "AUTOTYPE ASPECT SERIES ");
    EXPECT_EQ(PrinterModelPresets().back(), "ZBE CHROMIRA ");
    EXPECT_EQ(MediaDescriptionPresets().size(), 17u);
    const std::pair<std::string_view, RequestResolution> cases[] = {{"DRAFT", RequestResolution::Draft},
        {"HIRES", RequestResolution::HiRes}, {"CUSTOM", RequestResolution::Custom},
        {"NORMAL", RequestResolution::Normal}, {"draft", RequestResolution::Normal}, {"", RequestResolution::Normal}};
    // Labels match exactly and in upper case; a label that is not recognised, the empty one
    // included, falls back to Normal instead of failing.
    for (const auto& [label, button] : cases) EXPECT_EQ(ResolutionButton(label), button) << label;
    EXPECT_EQ(ResolutionLabel(RequestResolution::HiRes), "HIRES");
}

TEST(ProfileRequest, SummaryNeedsNameAndEmailAndCutsLines) {
    ProfileRequestRecord r = sampleRecord();
    r[RequestField::PrinterModel] = std::string(40, 'P');
    const RequestSummary s = SummariseRequest(r);
    ASSERT_TRUE(s.complete);
    ASSERT_EQ(s.lines.size(), 20u);
    EXPECT_EQ(s.lines[0], "Name          \tSign Shop");
    EXPECT_EQ(s.lines[8], "Printer       \t" + std::string(40, 'P'));
    // 14 characters of padded label, a tab and the 40 characters of the value make 55.
    EXPECT_EQ(s.lines[8].size(), 55u);
    EXPECT_EQ(s.lines[12], "MediaType     \tf13");  // the ink set (f12) is not listed
    for (RequestField missing : {RequestField::BusinessName, RequestField::Email}) {
        ProfileRequestRecord incomplete = sampleRecord();
        // Clearing either field alone is enough to replace the 20 lines with the single message.
        incomplete[missing].clear();
        const RequestSummary none = SummariseRequest(incomplete);
        EXPECT_FALSE(none.complete);
        EXPECT_EQ(none.lines, std::vector<std::string>{std::string(kWizardIncomplete)});
    }
}

TEST(ProfileRequest, RememberedValuesRoundTripAndTypedModelsAreAddedSorted) {
    test::TempFolder folder;
    const std::filesystem::path file = folder / "conf/profilewiz.ini";
    // Nothing has created conf yet: reading a missing file gives the presets, and the later write
    // has to create the folder itself.
    RememberedRequestValues v = RememberedRequestValues::read(file);
    EXPECT_EQ(v, RememberedRequestValues::presets());
    AddAndSort(v.printerModels, "VEZEZU DO 2");
    AddAndSort(v.printerModels, "VEZEZU DO 2");
    // 96 presets and one new model: the second call with the same text adds nothing.
    EXPECT_EQ(v.printerModels.size(), 97u);
    EXPECT_TRUE(std::is_sorted(v.printerModels.begin(), v.printerModels.end()));
    AddAndSort(v.inkMakers, "Inkworks");
    v.contact[0] = "Sign Shop";
    v.contact[7] = "a=b@example.org";  // an '=' in a value stays
    v.write(file);
    const RememberedRequestValues back = RememberedRequestValues::read(file);
    EXPECT_EQ(back, v);
    EXPECT_NE(std::find(back.printerModels.begin(), back.printerModels.end(), "VEZEZU DO 2"), back.printerModels.end());
}

}  // namespace
}  // namespace vz
