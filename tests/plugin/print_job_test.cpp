#include <cstring>
#include <functional>
#include <fstream>

#include "colour/device_lut.h"
#include "platform/bitmap.h"
#include "platform/byte_io.h"
#include "plugin/bitmap_job.h"
#include "plugin/ink_separation.h"
#include "plugin/plugin_fixture.h"

namespace vz {
namespace {

struct PrintJobFixture : test::PluginFixture {
    std::string out;
    void SetUp() override {
        plugin->initialize(0);
        out = (dir / "job.prn").string();
        plugin->state().setOutputFile(out);
    }
    PrintJob& job() { return plugin->job(); }
    // The bytes of the last document the job sent (the spooler keeps them).
    std::vector<uint8_t> stream() { return spooler.documents.empty() ? std::vector<uint8_t>{} : spooler.documents.back().bytes; }
    int cachedTables() {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir / "cache"))
            n += e.path().filename().string().rfind("~KW#", 0) == 0;
        return n;
    }
    static int countOf(const std::vector<uint8_t>& bytes, std::string_view what) {
        int n = 0;
        for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), what.begin(), what.end())) != bytes.end(); ++it) ++n;
        return n;
    }
    // A whole job of `rows` printed rows from one flat RGB colour row.
    bool printFlat(int width, int rows, uint8_t r, uint8_t g, uint8_t b, int printWidth = 40) {
        std::vector<uint8_t> blue(width, b), green(width, g), red(width, r), spare(width, 0);
        if (job().prepare(width, rows, printWidth, rows, 1, "flat")) return true;
        if (job().openPrinter() != 0) return true;
        bool failed = job().startDoc("flat");
        job().startPage(1);
        for (int y = 0; y < rows && !failed; ++y) {
            job().printRow(blue.data(), green.data(), red.data(), spare.data(), width, -1);
            failed = job().printRow(blue.data(), green.data(), red.data(), spare.data(), width, y);
        }
        job().endPage();
        job().endDoc();
        job().closePrinter();
        return failed;
    }
};

TEST_F(PrintJobFixture, AJobWritesHeaderRowsAndFooterAndEndsClosed) {
    EXPECT_FALSE(printFlat(10, 5, 0, 0, 0));
    std::vector<uint8_t> s = stream();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(countOf(s, "\x1b*r42S"), 1);  // raster width 40 + 2
    EXPECT_EQ(countOf(s, "\x1b*r7T"), 1);
    EXPECT_EQ(countOf(s, "\x1b*b"), 1 + 5 * 4);  // the compression method, then 4 planes a row
    EXPECT_EQ(countOf(s, "@PJL RESET"), 1);
    EXPECT_EQ(job().status(), 1);
    EXPECT_EQ(plugin->jobStatus().statusText(), "Finalizing Printjob...");
    EXPECT_EQ(plugin->jobStatus().bytesSent(), int32_t(s.size()));
    // The no-profile warning went to the person, once.
    EXPECT_EQ(std::count(ui.messages.begin(), ui.messages.end(),
                         "No Profile selected!\rYou will not obtain correct results."),
              1);
    job().finalize();
    // A new job starts with the state running again.
    EXPECT_FALSE(job().prepare(4, 4, 8, 4, 1, "again"));
    EXPECT_EQ(job().status(), 0);
}

TEST_F(PrintJobFixture, DebugModesAndImpossibleSizes) {
    plugin->switches().debugPrintMode = 1;
    EXPECT_FALSE(printFlat(10, 5, 0, 0, 0));
    std::vector<uint8_t> s = stream();
    EXPECT_EQ(countOf(s, "\x1b*b"), 1);  // header (with its compression method) and footer, no rows
    EXPECT_EQ(countOf(s, "@PJL RESET"), 1);
    plugin->switches().debugPrintMode = 2;
    EXPECT_FALSE(printFlat(10, 5, 0, 0, 0));
    EXPECT_EQ(countOf(stream(), "\x1b*b"), 1);  // only the compression method
    plugin->switches().debugPrintMode = 0;

    EXPECT_TRUE(printFlat(10, 3, 0, 0, 0, 1));  // one dot wide: every printed row fails
    EXPECT_TRUE(job().prepare(10, 0, 20, 20, 1, "no height"));
    EXPECT_TRUE(job().printRow(nullptr, nullptr, nullptr, nullptr, 0, 0));  // rows before a job
}

// Rows may be sent after printRow returns; a write failing behind them is told
// by the page's last row at the latest, before the host's loop ends.
TEST_F(PrintJobFixture, AWriteFailingBehindTheRowsIsToldByThePagesLastRow) {
    EXPECT_FALSE(job().prepare(10, 5, 40, 5, 1, "x"));
    ASSERT_EQ(job().openPrinter(), 0);
    ASSERT_FALSE(job().startDoc("x"));
    spooler.failWritesAfter = int64_t(stream().size()) + 20;  // the first row fails
    job().startPage(1);
    std::vector<uint8_t> black(10, 0);
    job().printRow(black.data(), black.data(), black.data(), black.data(), 10, -1);
    bool told = false;
    for (int y = 0; y < 5; ++y) told = job().printRow(black.data(), black.data(), black.data(), black.data(), 10, y) || told;
    EXPECT_TRUE(told);
    EXPECT_EQ(plugin->jobStatus().statusText(), "Print Error Detected!");
    job().closePrinter();
    spooler.failWritesAfter = -1;
}

TEST_F(PrintJobFixture, WriteFailuresAreReportedPerRow) {
    spooler.failWritesAfter = 100;
    EXPECT_FALSE(job().prepare(10, 5, 40, 5, 1, "x"));
    ASSERT_EQ(job().openPrinter(), 0);
    job().startDoc("x");
    job().startPage(1);
    std::vector<uint8_t> black(10, 0);
    job().printRow(black.data(), black.data(), black.data(), black.data(), 10, -1);
    bool failed = false;
    for (int y = 0; y < 5 && !failed; ++y) failed = job().printRow(black.data(), black.data(), black.data(), black.data(), 10, y);
    EXPECT_TRUE(failed);
    EXPECT_EQ(plugin->jobStatus().statusText(), "Print Error Detected!");
    job().closePrinter();

    spooler.failWritesAfter = -1;
    spooler.failStartDocument = true;
    EXPECT_FALSE(job().prepare(4, 4, 8, 4, 1, "x"));
    EXPECT_EQ(job().openPrinter(), 1);
    EXPECT_NE(ui.messages.back().find("Cant Open Printer!\r\r"), std::string::npos);
    EXPECT_NE(job().failureReason().find("cannot open " + out), std::string::npos) << job().failureReason();
}

TEST_F(PrintJobFixture, LookupTablesAreCachedByWhatDecidesThem) {
    EXPECT_FALSE(job().prepare(4, 4, 8, 4, 1, "a"));
    ASSERT_TRUE(job().lookupTable().built());
    EXPECT_FALSE(job().lookupTable().loadedFromCache());
    std::filesystem::path file = job().lookupTable().cacheFile();
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(file.parent_path(), dir / "cache");
    EXPECT_EQ(std::filesystem::file_size(file), 4u * 274625u + kLookupCacheTrailer);
    EXPECT_EQ(file.filename().string(), lookupTableCacheName(lookupTableCacheKey(1, 4, plugin->state(), true)));

    EXPECT_FALSE(job().prepare(4, 4, 8, 4, 1, "b"));
    EXPECT_TRUE(job().lookupTable().loadedFromCache());
    // Noise and resolution do not enter the key; the gamut mapping and black generation do.
    uint32_t key = lookupTableCacheKey(1, 4, plugin->state(), true);
    plugin->state().setNoiseLevel(30);
    plugin->state().setResolutionX(540);
    EXPECT_EQ(lookupTableCacheKey(1, 4, plugin->state(), true), key);
    // A job that maps or does not is keyed as the settings with their Disabled
    // flag clear or set, whatever the flag is.
    GmaRecord record = plugin->state().gma();
    plugin->state().setGma(record);
    const uint32_t mapped = lookupTableCacheKey(1, 4, plugin->state(), true),
                   unmapped = lookupTableCacheKey(1, 4, plugin->state(), false);
    EXPECT_NE(mapped, unmapped);
    record.disabled = true;
    plugin->state().setGma(record);
    EXPECT_EQ(lookupTableCacheKey(1, 4, plugin->state(), false), unmapped);
    EXPECT_EQ(lookupTableCacheKey(1, 4, plugin->state(), true), mapped);
    record.disabled = false;
    plugin->state().setGma(record);
    BlackGenerationSettings bg = plugin->state().blackGeneration();
    bg.inkLimit = 700;
    plugin->state().setBlackGeneration(bg);
    EXPECT_NE(lookupTableCacheKey(1, 4, plugin->state(), true), key);
    EXPECT_NE(lookupTableCacheKey(2, 4, plugin->state(), true), lookupTableCacheKey(1, 4, plugin->state(), true));

    // A cache file cut short is built again, not used.
    bg.inkLimit = 1020;
    plugin->state().setBlackGeneration(bg);
    std::filesystem::resize_file(file, 1000);
    EXPECT_FALSE(job().prepare(4, 4, 8, 4, 1, "c"));
    EXPECT_FALSE(job().lookupTable().loadedFromCache());
    EXPECT_EQ(std::filesystem::file_size(file), 4u * 274625u + kLookupCacheTrailer);

    // Switched off: always built, nothing written. CMYK rows need no table.
    plugin->switches().disableLutCache = true;
    EXPECT_EQ(flushLookupTableCache(dir / "cache"), 1);
    EXPECT_FALSE(job().prepare(4, 4, 8, 4, 1, "d"));
    EXPECT_FALSE(job().lookupTable().loadedFromCache());
    EXPECT_EQ(cachedTables(), 0);
    plugin->switches().disableLutCache = false;
    EXPECT_FALSE(job().prepare(4, 4, 8, 4, 5, "cmyk"));
    EXPECT_FALSE(job().lookupTable().built());
    EXPECT_EQ(cachedTables(), 0);
}

// A cached table is used only for the profile and device table it was built
// from, whatever the files' times say: after each change below the next job's
// table equals the one a job with no cache builds, byte for byte.
TEST_F(PrintJobFixture, ACachedTableIsUsedOnlyForTheContentsItWasBuiltFrom) {
    const std::filesystem::path folder = dir / "host" / "Profiles";
    std::filesystem::create_directories(folder);
    const std::filesystem::path profile = folder / "Vinyl.icc", table = folder / "Vinyl.LUT";
    auto writeTable = [&](int slope) {
        DeviceLut lut;
        for (int u = 0; u < DeviceLut::kGridSize; ++u)
            for (int v = 0; v < DeviceLut::kGridSize; ++v)
                for (int w = 0; w < DeviceLut::kGridSize; ++w)
                    lut.setNode(u, v, w, {uint8_t(255 - 3 * w), uint8_t(slope * u), uint8_t(2 * v), 40, 0, 0});
        lut.write(table);
    };
    std::ofstream(profile) << "[Profile Info]\n";
    writeTable(2);
    plugin->state().setProfileName(profile.string());
    GmaRecord unmapped = plugin->state().gma();
    unmapped.disabled = true;  // quicker builds; the mapping plays no part here
    plugin->state().setGma(unmapped);
    auto planes = [&] {
        const ColourLookupTable& t = job().lookupTable();
        return std::vector<uint8_t>(t.plane(0), t.plane(0) + std::size_t(t.planeCount()) * kLookupNodes);
    };
    auto fresh = [&] {
        plugin->switches().disableLutCache = true;
        EXPECT_FALSE(job().prepare(4, 4, 8, 4, 1, "fresh"));
        plugin->switches().disableLutCache = false;
        return planes();
    };
    EXPECT_FALSE(job().prepare(4, 4, 8, 4, 1, "cached"));
    const std::filesystem::path file = job().lookupTable().cacheFile();
    // Each replacement takes a time older than the cached table's (cp -p, tar, rsync -a).
    auto backdate = [&](const std::filesystem::path& p) {
        std::filesystem::last_write_time(p, std::filesystem::last_write_time(file) - std::chrono::hours(1));
    };
    std::string curve = "[Curves]\nBlack=0";
    for (int i = 1; i < 256; ++i) curve.append(",").append(std::to_string(i / 2));
    const struct {
        const char* change;
        std::function<void()> apply;
        bool reused;    // the cached table still holds
        bool newTable;  // the change gives another table
    } cases[] = {
        {"nothing", [] {}, true, false},
        {"the profile touched, its text the same",
         [&] {
             std::filesystem::last_write_time(profile,
                                              std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
         },
         true, false},
        {"the profile replaced by an edited copy",
         [&] {
             std::ofstream(profile) << "[Profile Info]\n" << curve << "\n";
             backdate(profile);
         },
         false, true},
        {"the device table replaced",
         [&] {
             writeTable(3);
             backdate(table);
         },
         false, true},
        {"the cached table damaged in place", [&] {
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(std::streamoff(kLookupNodes + 12345));
             f.put('\x5a');
         },
         false, false},
        {"the trailer damaged in place", [&] {
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(-3, std::ios::end);
             f.put('\x5a');
         },
         false, false},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> before = planes();
        c.apply();
        EXPECT_FALSE(job().prepare(4, 4, 8, 4, 1, "next")) << c.change;
        EXPECT_EQ(job().lookupTable().loadedFromCache(), c.reused) << c.change;
        const std::vector<uint8_t> next = planes();
        EXPECT_TRUE(next == fresh()) << c.change;
        EXPECT_EQ(next != before, c.newTable) << c.change;
    }

    // While the profile is missing the job fails and caches nothing; once it is
    // back, its own table is used.
    const std::vector<uint8_t> good = planes();
    std::filesystem::rename(profile, dir / "away.icc");
    EXPECT_TRUE(job().prepare(4, 4, 8, 4, 1, "missing"));
    std::filesystem::rename(dir / "away.icc", profile);
    EXPECT_FALSE(job().prepare(4, 4, 8, 4, 1, "back"));
    EXPECT_TRUE(job().lookupTable().loadedFromCache());
    EXPECT_TRUE(planes() == good);
    // A job told to ignore its profile prints by the simple separation, never
    // cached under the profile's key: the next job of the profile gets its own.
    plugin->switches().useDefaultSeparation = true;
    EXPECT_FALSE(job().prepare(4, 4, 8, 4, 1, "default"));
    EXPECT_FALSE(job().lookupTable().loadedFromCache());
    EXPECT_FALSE(planes() == good);
    EXPECT_TRUE(job().lookupTable().cacheFile().empty());
    plugin->switches().useDefaultSeparation = false;
    EXPECT_FALSE(job().prepare(4, 4, 8, 4, 1, "profile again"));
    EXPECT_TRUE(job().lookupTable().loadedFromCache());
    EXPECT_TRUE(planes() == good);
}

TEST_F(PrintJobFixture, AProfileThatCannotSeparateFailsTheJobNamingTheFile) {
    const std::filesystem::path folder = dir / "host" / "Profiles";
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> icc(128, 0);
    std::memcpy(&icc[36], "acsp", 4);
    test::writeFileBytes(folder / "Bought.icc", icc);
    std::ofstream(folder / "NoTable.icc") << "[Search Info]\nProfile_Catagory=CLR\n";
    std::ofstream(folder / "Short.icc") << "[Lookup Tables]\nCIECAM97LUT=Short.LUT\n";
    test::writeFileBytes(folder / "Short.LUT", std::vector<uint8_t>(1000, 0));
    std::ofstream(folder / "Marked.icc") << "[Search Info]\n";
    const DeviceLut zero;
    std::vector<uint8_t> wrongMark(zero.bytes().begin(), zero.bytes().end());
    writeI32(wrongMark.data(), 9);
    test::writeFileBytes(folder / "Marked.LUT", wrongMark);
    const struct {
        const char* profile;
        const char* reason;
    } cases[] = {
        {"Missing.icc", "profile not found"},
        {"Bought.icc", "is an ICC colour profile"},
        {"NoTable.icc", "has no device lookup table"},
        {"Short.icc", "does not load"},
        {"Marked.icc", "format mark 9"},
    };
    for (const auto& c : cases) {
        ui.messages.clear();
        plugin->state().setProfileName((folder / c.profile).string());
        EXPECT_TRUE(job().prepare(4, 4, 8, 4, 1, c.profile)) << c.profile;
        EXPECT_NE(job().failureReason().find((folder / c.profile).string()), std::string::npos) << job().failureReason();
        EXPECT_NE(job().failureReason().find(c.reason), std::string::npos) << job().failureReason();
        EXPECT_TRUE(ui.messages.empty()) << c.profile << ": no warning, the job fails";
        EXPECT_FALSE(job().lookupTable().built());
        job().finalize();
    }
    // Only a job that names no profile prints by the simple separation, with the warning.
    plugin->state().setProfileName("");
    EXPECT_FALSE(job().prepare(4, 4, 8, 4, 1, "none"));
    EXPECT_TRUE(job().failureReason().empty());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"No Profile selected!\rYou will not obtain correct results."});
}

TEST_F(PrintJobFixture, AnAbortStopsTheTableBuildAndTheRows) {
    const std::filesystem::path profile = dir / "host" / "Profiles" / "Vinyl.icc";
    std::filesystem::create_directories(profile.parent_path());
    std::ofstream(profile) << "[Search Info]\n";
    DeviceLut().write(dir / "host" / "Profiles" / "Vinyl.LUT");
    plugin->state().setProfileName(profile.string());
    plugin->switches().abortRequested = true;
    EXPECT_TRUE(job().prepare(4, 4, 8, 4, 1, "aborted"));
    EXPECT_EQ(job().failureReason(), "the job was aborted");
    EXPECT_EQ(cachedTables(), 0);  // a table half built is never cached
    job().finalize();
    EXPECT_FALSE(plugin->switches().abortRequested);

    ASSERT_FALSE(job().prepare(4, 4, 8, 4, 1, "rows"));
    ASSERT_EQ(job().openPrinter(), 0);
    job().startDoc("rows");
    job().startPage(1);
    std::vector<uint8_t> grey(4, 128);
    job().printRow(grey.data(), grey.data(), grey.data(), grey.data(), 4, -1);
    EXPECT_FALSE(job().printRow(grey.data(), grey.data(), grey.data(), grey.data(), 4, 0));
    plugin->switches().abortRequested = true;
    EXPECT_FALSE(job().printRow(grey.data(), grey.data(), grey.data(), grey.data(), 4, 1));
    EXPECT_EQ(job().status(), 1);  // the host's loop stops here
    EXPECT_EQ(plugin->jobStatus().currentRow(), 0);
    job().endPage();
    job().endDoc();
    job().closePrinter();
    EXPECT_EQ(countOf(stream(), "@PJL RESET"), 1);  // the stream still ends with its footer
    job().finalize();
}

TEST_F(PrintJobFixture, RowsAreSeparatedThroughTheTableAndTheControlByte) {
    ASSERT_FALSE(job().prepare(6, 2, 12, 2, 1, "rgb"));
    const ColourLookupTable& table = job().lookupTable();
    auto node = [&](int i, int j, int k) { return table.plane(0)[i * 4225 + j * 65 + k]; };
    std::vector<uint8_t> two(6, 2), full(6, 255), almost(6, 254), spare(6, 0);
    // A flat 2 alternates between nodes 0 and 1 (carry 2, then 2 + 2 = 4).
    job().printRow(two.data(), two.data(), two.data(), spare.data(), 6, -1);
    const uint8_t* black = job().inkRows().inkRow(0);
    EXPECT_EQ(black[0], node(0, 0, 0));
    EXPECT_EQ(black[1], node(1, 1, 1));
    EXPECT_EQ(black[2], node(0, 0, 0));
    job().printRow(almost.data(), full.data(), full.data(), spare.data(), 6, -1);
    EXPECT_EQ(job().inkRows().inkRow(0)[0], node(64, 64, 63));
    // Without a profile pure red is magenta and yellow, and white is no ink.
    EXPECT_EQ(table.plane(1)[64 * 4225], 255);
    EXPECT_EQ(table.plane(2)[64 * 4225], 0);
    EXPECT_EQ(table.plane(3)[64 * 4225], 0);
    EXPECT_EQ(table.plane(0)[64 * 4225 + 64 * 65 + 64], 255);

    // CMYK rows with their control byte.
    ASSERT_FALSE(job().prepare(4, 1, 8, 1, 5, "cmyk"));
    std::vector<uint8_t> c1{0, 200, 10, 30}, c2{0, 100, 20, 40}, c3{0, 50, 90, 50}, z{0, 1, 18, 64};
    plugin->colourEngine().blackGeneration().inkLimit = 1020;
    job().printRow(c1.data(), c2.data(), c3.data(), z.data(), 4, -1);
    auto ink = [&](int plane, int x) { return int(job().inkRows().inkRow(plane)[x]); };
    for (int p = 0; p < 4; ++p) EXPECT_EQ(ink(p, 0), 255) << p;  // nothing, nothing printed
    EXPECT_EQ(ink(0, 1), 55);                                    // black only
    EXPECT_EQ(ink(1, 1), 255);
    EXPECT_EQ(ink(1, 2), 245);  // control 18: c1 to cyan (c2 to orange, not a plane of CMYK)
    EXPECT_EQ(ink(0, 2), 255);
    EXPECT_EQ(ink(0, 3), 225);  // control 64: mask 7, c1 to black, c2 to cyan, c3 to magenta
    EXPECT_EQ(ink(1, 3), 215);
    EXPECT_EQ(ink(2, 3), 205);
    EXPECT_EQ(ink(3, 3), 255);
    EXPECT_EQ(controlByteMasks()[0], 7);
    EXPECT_EQ(controlByteMasks()[55], 224);
    EXPECT_EQ(controlByteMasks()[56], 0);
}

TEST_F(PrintJobFixture, SpotColoursReplaceTheirNodes) {
    std::filesystem::create_directories(dir / "host" / "Profiles");
    DeviceLut lut;
    lut.setNode(0, 0, 0, {0, 0, 0, 0, 0, 0});  // the table is never asked here: a flat table of zeros
    lut.write(dir / "host" / "Profiles" / "Flat.LUT");
    std::ofstream(dir / "host" / "Profiles" / "Flat.icc") << "[Profile Info]\n";
    plugin->state().setProfileName("Flat.icc");
    ASSERT_FALSE(job().prepare(4, 4, 8, 4, 1, "spot"));
    ColourLookupTable& table = const_cast<ColourLookupTable&>(job().lookupTable());
    std::fill(table.plane(0), table.plane(0) + kLookupNodes, uint8_t(7));
    job().insertSpotColor(255, 0, 128, 0, 50, 0, 0);
    int changed = 0;
    for (int n = 0; n < kLookupNodes; ++n) changed += table.plane(0)[n] != 7;
    EXPECT_EQ(changed, 1);
    EXPECT_NE(table.plane(0)[64 * 4225 + 0 * 65 + 32], 7);
}

TEST_F(PrintJobFixture, BitmapJobsPrintThroughTheSameCalls) {
    Bitmap picture(5, 1000, 24);
    EXPECT_FALSE(plugin->ripBitmap(picture.raw(), 1, 0, 100, true, "none", "none"));  // a zero resolution prints nothing
    EXPECT_TRUE(spooler.documents.empty());
    // 1000 rows at 360 pixels per inch printed at 720 dpi: 2000 printed rows.
    EXPECT_FALSE(plugin->ripBitmap(picture.raw(), 1, 360, 360, true, "job", "doc"));
    std::vector<uint8_t> s = stream();
    EXPECT_EQ(countOf(s, "\x1b*r2002T"), 1);
    EXPECT_EQ(countOf(s, "\x1b*r12S"), 1);
    // The mapping is the job's own choice: the settings stay as they were, and
    // each table is cached under the key of what its job did.
    const auto settings = plugin->state().bytes();
    EXPECT_FALSE(plugin->ripBitmap(picture.raw(), 1, 360, 360, false, "unmapped", "doc"));
    EXPECT_EQ(plugin->state().bytes(), settings);
    for (bool mapping : {true, false})
        EXPECT_TRUE(std::filesystem::exists(
            dir / "cache" / lookupTableCacheName(lookupTableCacheKey(1, 4, plugin->state(), mapping))))
            << mapping;

    Bitmap inks(3, 2, 24), more(3, 2, 24);
    std::fill(inks.row(0), inks.row(0) + 9, uint8_t(255));
    EXPECT_FALSE(BitmapJob(job()).ripInkBitmaps(inks.raw(), more.raw(), 72, 72, "inks", "inks"));
    EXPECT_EQ(countOf(stream(), "\x1b*r32S"), 1);  // 3 pixels at 72 -> 30 dots
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

// A status window that counts what it was asked to show; its model can be
// driven as the person at the window would.
struct CountingWindows final : WindowFactory {
    struct Window final : PrintStatusWindow {
        CountingWindows& owner;
        explicit Window(CountingWindows& o) : owner(o) {}
        ~Window() override { ++owner.closed; }
        void showRefresh() override { ++owner.refreshes; }
        void showPreview() override { ++owner.previews; }
    };
    PrintStatusModel* model = nullptr;
    int opened = 0, closed = 0, refreshes = 0, previews = 0;
    std::unique_ptr<PrintStatusWindow> openPrintStatus(PrintStatusModel& m) override {
        model = &m;
        ++opened;
        return std::make_unique<Window>(*this);
    }
    std::optional<bool> runSpoolWindow(SpoolFileSender&, const std::string&, int32_t) override { return std::nullopt; }
    std::optional<bool> runSettingsDialog(SettingsDialogModel&, bool) override { return std::nullopt; }
};

TEST(PrintJobWindow, TheStatusWindowFollowsTheJobAndItsAbortStopsIt) {
    test::TempFolder dir;
    FileSettingsStore store(dir / "config");
    test::RecordingInteraction ui;
    test::FakeClock clock;
    RecordingSpooler spooler;
    CountingWindows windows;
    Plugin plugin({store, ui, clock, spooler, windows, Folders{dir / "host", dir / "cache", dir / "tmp"}});
    plugin.initialize(0);
    plugin.state().setOutputFile((dir / "job.prn").string());
    PrintJob& job = plugin.job();
    ASSERT_FALSE(job.prepare(20, 10, 40, 10, 1, "window"));
    ASSERT_EQ(job.openPrinter(), 0);
    EXPECT_EQ(windows.opened, 1);
    job.startDoc("window");
    job.startPage(1);
    std::vector<uint8_t> grey(20, 128);
    int printed = 0;
    for (int y = 0; y < 10 && job.status() == 0; ++y) {
        clock.now += 300;  // past the refresh interval
        job.printRow(grey.data(), grey.data(), grey.data(), grey.data(), 20, -1);
        job.printRow(grey.data(), grey.data(), grey.data(), grey.data(), 20, y);
        ++printed;
        if (y == 3) windows.model->abortMark = true;  // "Abort Printing?" answered Yes
    }
    EXPECT_EQ(printed, 5);  // the refresh after the abort stopped the job
    EXPECT_EQ(job.status(), 1);
    EXPECT_GE(windows.refreshes, 5);
    EXPECT_GE(windows.previews, 2);
    job.endPage();
    job.endDoc();
    job.closePrinter();
    EXPECT_EQ(windows.closed, 1);
    EXPECT_NE(windows.model, nullptr);
}

}  // namespace
}  // namespace vz
