/*
 * Checks the plug-in's basic calls on a private store: loading and saving the settings block,
 * exchanging it with a host as raw bytes, and reading or setting single values by number. Block
 * tests work on 2240 bytes and compare whole arrays, so an unexpected change anywhere shows up.
 * Where a test needs a second start, it builds another Plugin on the same store, which then sees
 * what was saved. Most tests call initialize first, because it puts the defaults or the stored
 * block into the state.
 */
#include <cstring>

#include "platform/byte_io.h"
#include "platform/short_string.h"
#include "plugin/plugin_fixture.h"
#include "plugin/settings_persistence.h"

namespace vz {
namespace {

using test::PluginFixture;

// A missing value becomes an empty vector, which the size checks then catch.
std::vector<uint8_t> storedBlock(SettingsStore& store) {
    return store.readBinary("\\software\\Kestrawyn", "Vezezu_DO").value_or(std::vector<uint8_t>{});
}

TEST_F(PluginFixture, FirstInitializeStoresTheDefaults) {
    plugin->initialize(0);
    std::vector<uint8_t> stored = storedBlock(store);
    ASSERT_EQ(stored.size(), 2240u);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), plugin->state().bytes().begin()));
    EXPECT_EQ(plugin->state().resolutionX(), 720);
    EXPECT_EQ(plugin->state().passes(), 4);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PluginFixture, InitializeLoadsAStoredBlockAndCompletesABareProfileName) {
    DriverState saved;
    saved.setDefaults(BlackGenerationSettings(), GmaRecord());
    saved.setPasses(8);
    saved.setProfileName("Vinyl.icc");
    saveDriverState(store, saved);
    plugin->initialize(0);
    EXPECT_EQ(plugin->state().passes(), 8);
    // A bare name is completed with the host's Profiles folder, while a name that already has a
    // path is kept as it is.
    EXPECT_EQ(plugin->state().profileName(), (dir / "host").string() + "/Profiles/Vinyl.icc");

    saved.setProfileName("/srv/profiles/Vinyl.icc");
    saveDriverState(store, saved);
    Plugin other({store, ui, clock, spooler, windows, folders});
    other.initialize(0);
    EXPECT_EQ(other.state().profileName(), "/srv/profiles/Vinyl.icc");
}

TEST_F(PluginFixture, AStoredValueOfTheWrongSizeGivesDefaultsOverItsBytes) {
    // A short value overwrites its own bytes; the defaults then overwrite their
    // fields and the rest keeps what was read (here the noise level stays a
    // default, while a byte beyond the defaulted fields keeps the stored value).
    std::vector<uint8_t> shortValue(300, 0x11);
    store.writeBinary("\\software\\Kestrawyn", "Vezezu_DO", shortValue);
    plugin->initialize(0);
    // Byte 283 lies inside the 300 bytes that were read, so it keeps 0x11.
    EXPECT_EQ(plugin->state().bytes()[283], 0x11);  // the alignment gap is not a default
    EXPECT_EQ(plugin->state().resolutionX(), 720);
    EXPECT_EQ(storedBlock(store).size(), 2240u);

    // 5000 bytes exceed the block, so none of them are taken: byte 283 is 0 here and not 0x22.
    store.writeBinary("\\software\\Kestrawyn", "Vezezu_DO", std::vector<uint8_t>(5000, 0x22));
    Plugin other({store, ui, clock, spooler, windows, folders});
    other.initialize(0);
    EXPECT_EQ(other.state().bytes()[283], 0);
    EXPECT_TRUE(other.state().hasDriverSignature());
}

TEST_F(PluginFixture, AnUnwritableStoreIsReportedAndTheBlockStillWorks) {
    // A folder standing where the key file belongs makes the write fail whatever the permissions
    // of the user running the test.
    std::filesystem::create_directories(keyFile());  // the store cannot write its file
    plugin->initialize(0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("Unable to save the printer settings."), std::string::npos);
    EXPECT_EQ(plugin->state().resolutionX(), 720);
}

TEST_F(PluginFixture, SetDataAcceptsOnlyBlocksWithTheSignature) {
    plugin->initialize(0);
    const DriverState::Bytes before = plugin->state().bytes();

    std::vector<uint8_t> block(before.begin(), before.end());
    // The vector holds 2240 bytes, so reading the claimed 2241 would run past its end.
    plugin->setData(block.data(), 2241);  // oversize: nothing changes (and nothing is read)
    EXPECT_EQ(plugin->state().bytes(), before);

    // Little-endian 0x0168 is 360. The upper two bytes are already zero, since the default 720
    // also fits in two bytes.
    block[1952] = 0x68;  // ResolutionX 360 -> a valid block is taken whole
    block[1953] = 0x01;
    plugin->setData(block.data(), 2240);
    EXPECT_EQ(plugin->state().resolutionX(), 360);

    std::vector<uint8_t> wrong = block;
    // Would make the resolution 0x0110 = 272, so an accepted block would show in the check below.
    wrong[1952] = 0x10;
    wrong[13] = 'o';  // "Vezezu_Do"
    plugin->setData(wrong.data(), 2240);
    EXPECT_EQ(plugin->state().resolutionX(), 360);

    // 14 bytes that carry the signature change only the first 14 bytes.
    std::vector<uint8_t> head(14, 0);
    writeI32(head.data(), 777);
    head[4] = 9;
    std::memcpy(&head[5], "Vezezu_DO", 9);
    DriverState::Bytes now = plugin->state().bytes();
    plugin->setData(head.data(), 14);
    EXPECT_EQ(plugin->state().size(), 777);
    EXPECT_TRUE(std::equal(now.begin() + 14, now.end(), plugin->state().bytes().begin() + 14));

    // Counts that carry nothing change nothing.
    now = plugin->state().bytes();
    for (int count : {0, -1, -2240}) plugin->setData(head.data(), count);
    plugin->setData(nullptr, 100);
    EXPECT_EQ(plugin->state().bytes(), now);

    // A short block that stops before the signature is judged by the old signature.
    uint8_t three[3] = {1, 2, 3};
    // Bytes 0 to 2 belong to the size field. The signature in bytes 4 to 13 stays the valid one
    // already held, so the block is accepted.
    plugin->setData(three, 3);
    EXPECT_EQ(plugin->state().bytes()[0], 1);
}

TEST_F(PluginFixture, GetDataReportsTheSizeWithoutAnAddress) {
    plugin->initialize(0);
    EXPECT_EQ(plugin->getData(nullptr), 2240);
    // One byte longer than the block; the extra 0xEE shows that getData does not write past 2240
    // bytes.
    std::vector<uint8_t> out(2241, 0xEE);
    EXPECT_EQ(plugin->getData(out.data()), 2240);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 2240, plugin->state().bytes().begin()));
    EXPECT_EQ(out[2240], 0xEE);
}

TEST_F(PluginFixture, DataTypesSetAndGet) {
    plugin->initialize(0);
    struct Case {
        int code;
        const char* set;
        bool accepted;
        const char* get;
    } cases[] = {
        {10, "Vinyl.icc", true, "Vinyl.icc"},
        {14, "/tmp/out.prn", true, "/tmp/out.prn"},
        {15, "3", true, "3"},
        {15, "-1", true, "-1"},
        {17, "540", true, "540"},
        {17, "abc", false, "540"},
        {17, "99999999999", false, "540"},
        {17, "", false, "540"},
        {18, " 360", true, "360"},
        {19, "1219.6", true, "1220"},
        {19, "1219.5", true, "1220"},
        {19, "1220.5", true, "1220"},
        {19, "nan", false, "1220"},
        {19, "1e39", false, "1220"},
        {20, "2500.4", true, "2500"},
        {21, "x", false, ""},
        {21, "2", true, ""},
        {13, "anything", true, ""},
        {99, "anything", true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plugin->setDatatype(c.code, c.set), c.accepted) << c.code << " " << c.set;
        EXPECT_EQ(plugin->getDatatype(c.code), c.get) << c.code << " " << c.set;
    }
    // The last accepted text was 1220.5, so the rounding happens when the value is stored, not
    // only when it is read as text.
    EXPECT_EQ(plugin->state().mediaWidth(), 1220.0f);
}

TEST_F(PluginFixture, OwnerWindowGoesToTheUserInteraction) {
    // This is 2 to the power 47, which would be lost if the handle passed through 32 bits.
    EXPECT_TRUE(plugin->setDatatype(23, "140737488355328"));
    EXPECT_EQ(ui.owner, intptr_t(140737488355328));
    EXPECT_TRUE(plugin->setDatatype(23, "0"));
    EXPECT_EQ(ui.owner, 0);
    EXPECT_FALSE(plugin->setDatatype(23, "window"));
    EXPECT_EQ(plugin->getDatatype(23), "");
}

TEST_F(PluginFixture, PrinterDescriptionFollowsTheMedia) {
    plugin->initialize(0);
    // The description is 580 bytes long. The filler 0xCC is neither zero nor a valid text, so a
    // field left unwritten fails its check. Texts are a length byte followed by characters in
    // fixed slots: 256 bytes at 4 and 260, then 16 bytes at 516 and 532.
    std::vector<uint8_t> d(580, 0xCC);
    plugin->queryPrinter(d.data());
    EXPECT_EQ(readI32(&d[0]), 100);
    EXPECT_EQ(readShortString(&d[4], 256), "Vezezu DO Driver");
    EXPECT_EQ(readShortString(&d[260], 256), "Vezezu DO Solvent Series Driver");
    EXPECT_EQ(readShortString(&d[516], 16), "Vezezu_DO");
    EXPECT_EQ(readShortString(&d[532], 16), "VEZEZU_SOL");
    EXPECT_EQ(readI16(&d[548]), 5);
    EXPECT_EQ(readI16(&d[550]), 215);
    EXPECT_EQ(readF64(&d[552]), 1320.0);
    EXPECT_EQ(readF64(&d[560]), 0.0);
    EXPECT_EQ(readI32(&d[568]), 720);
    EXPECT_EQ(readI32(&d[572]), 720);
    EXPECT_EQ(readI32(&d[576]), 2240);

    // The narrow carriage lowers the width from 1320 to 1066. The length stays 0 despite the 5000
    // set, because the media is still a roll.
    plugin->state().setNarrowCarriage(true);
    plugin->state().setMediaLength(5000);
    plugin->queryPrinter(d.data());
    EXPECT_EQ(readF64(&d[552]), 1066.0);
    EXPECT_EQ(readF64(&d[560]), 0.0);

    // Without a roll, the width and length come from the media settings.
    plugin->state().setRollMedia(false);
    plugin->state().setMediaWidth(1000);
    plugin->queryPrinter(d.data());
    EXPECT_EQ(readF64(&d[552]), 1000.0);
    EXPECT_EQ(readF64(&d[560]), 5000.0);
}

TEST_F(PluginFixture, SettingsRefreshTheJobStatusAndGmaDescIsFixed) {
    plugin->initialize(0);
    // A leftover count that getSettings must reset, because it refreshes the record before copying
    // it.
    plugin->jobStatus().setBytesSent(5000);
    clock.now = 4242;
    std::vector<uint8_t> record(944);
    const uint8_t* own = plugin->getSettings(record.data());
    // The return value points at the plug-in's own record, not at the caller's copy.
    EXPECT_EQ(own, plugin->jobStatus().bytes().data());
    EXPECT_EQ(plugin->jobStatus().bytesSent(), 0);
    EXPECT_EQ(readU32(&record[260]), 4242u);
    EXPECT_TRUE(std::equal(record.begin(), record.end(), own));

    // A length byte and 19 characters fill the 20 bytes exactly, with no terminating zero.
    uint8_t desc[20];
    plugin->getGmaDesc(desc);
    EXPECT_EQ(desc[0], 19);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(desc + 1), 19), "Not implimented yet");
}

TEST_F(PluginFixture, DebugLogWritesLinesOnlyWhenEnabled) {
    std::filesystem::path log = dir / "debug.log";
    plugin->setDatatype(15, "1");
    EXPECT_FALSE(std::filesystem::exists(log));
    plugin->debugLog().enable(log);
    plugin->setDatatype(15, "2");
    plugin->debugLog().write("-");
    std::vector<uint8_t> text = test::readFileBytes(log);
    // The call made before enable left no line, and a single "-" is written out as a rule of 49
    // dashes.
    EXPECT_EQ(std::string(text.begin(), text.end()), "PI: SET DATATYPE 15 2\n" + std::string(49, '-') + "\n");

    // The parent folders are missing, so the first write cannot open the file. It reports this and
    // turns the log off, which keeps the second write silent.
    plugin->debugLog().enable(dir / "no" / "such" / "folder.log");
    plugin->debugLog().write("a");
    plugin->debugLog().write("b");
    EXPECT_FALSE(plugin->debugLog().enabled());
    EXPECT_EQ(std::count(ui.messages.begin(), ui.messages.end(), "Unable to append to Debug Log."), 1);
}

}  // namespace
}  // namespace vz
