// Seeds for the fuzz targets that the build's own code makes:
//   vz-fuzz-seeds OUT-FOLDER BIN-FOLDER
// OUT-FOLDER/<target>/ receives a printed stream with cuts, the settings block
// and the settings file the driver stores, BMP files, a device-table start and
// a screen file's start (from BIN-FOLDER's profiles and screens), and small PNG,
// TIFF (strips and tiles) and JPEG (baseline and progressive) pictures.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/picture_fixtures.h"
#include "platform/bitmap.h"
#include "platform/clock.h"
#include "platform/recording_spooler.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "plugin/plugin.h"
#include "plugin/status_window.h"
#include "quiet_services.h"

namespace fs = std::filesystem;

namespace {

using vz::fuzz::QuietInteraction;
using vz::fuzz::StillClock;

// Reads the whole file first and cuts it to `most` afterwards, so the limit bounds the result and
// not the reading. A file that cannot be opened gives an empty vector; printedStream passes that
// on and main takes it as a failed job.
std::vector<uint8_t> readAll(const fs::path& file, std::size_t most = std::size_t(-1)) {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > most) bytes.resize(most);
    return bytes;
}

void put(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    // The folder has to exist first, since an ofstream creates files but not directories.
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A short job of flat rows and two cut moves, as a host prints one.
std::vector<uint8_t> printedStream(vz::Plugin& plugin, vz::RecordingSpooler& spooler, const fs::path& file,
                                   int screenMode) {
    plugin.state().setOutputFile(file.string());
    // 1880 is the screen mode's offset in the settings block (VZ_DS_SCREEN_MODE), used here as the
    // data-type code.
    plugin.setDatatype(1880, std::to_string(screenMode));
    // Both calls from main share this spooler; without the clear, the second could return the
    // first job's document.
    spooler.documents.clear();
    vz::PrintJob& job = plugin.job();
    const int width = 12, rows = 6;
    std::vector<uint8_t> blue(width, 40), green(width, 160), red(width, 220), spare(width, 0);
    // A true result from prepare means failure and leaves the printer unopened. The empty stream
    // returned then makes main stop with status 1.
    if (job.prepare(width, rows, 24, rows, 1, "seed") || job.openPrinter() != 0) return {};
    job.startDoc("seed");
    job.startPage(1);
    for (int y = 0; y < rows; ++y) {
        // Each row is handed over twice, first with index -1 and then with its own number, so six
        // rows make twelve calls.
        job.printRow(blue.data(), green.data(), red.data(), spare.data(), width, -1);
        job.printRow(blue.data(), green.data(), red.data(), spare.data(), width, y);
    }
    job.endPage();
    job.startCut();
    job.printVector(6, 1.0, 1.0);
    job.printVector(0, 20.0, 5.0);
    job.printVector(0, 1.0, 5.0);
    job.endCut();
    job.endDoc();
    job.closePrinter();
    job.finalize();
    // The output is collected only after the job is closed and finalized: from the spooler if it
    // recorded a document, otherwise from the output file set at the start.
    if (!spooler.documents.empty()) return spooler.documents.back().bytes;
    return readAll(file);
}

// Pictures of 5 x 3 pixels in the forms the readers take apart.
void putPictures(const fs::path& folder, const fs::path& work) {
    using namespace riphost::test;
    std::vector<uint8_t> rgb(5 * 3 * 3), cmyk(5 * 3 * 4);
    // The products wrap at 256, which varies the samples: i = 6 gives 222, i = 7 gives 259 and so
    // 3.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 37);
    for (std::size_t i = 0; i < cmyk.size(); ++i) cmyk[i] = uint8_t(i * 23);
    // Moves a finished picture from the work folder to the seeds under the same name. Its writer
    // must have closed the file before this runs, or the copy could be short.
    auto keep = [&](const std::string& name) {
        put(folder, name, readAll(work / name));
        fs::remove(work / name);
    };
    writePicture(work / "rgb.png", PngPicture{5, 3, PNG_COLOR_TYPE_RGB, 8, rgb, {}, {}, {}, {}});
    keep("rgb.png");
    // All 15 pixels hold index 1, so they use the second palette entry, (200, 10, 30), and index 0
    // stays unused.
    PngPicture palette{5, 3, PNG_COLOR_TYPE_PALETTE, 8, std::vector<uint8_t>(15, 1), {}, {{0, 0, 0}, {200, 10, 30}}, {255, 90}, {}};
    writePicture(work / "palette.png", palette);
    keep("palette.png");
    const std::vector<uint8_t> turned{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    writePicture(work / "turned.png", PngPicture{5, 3, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint8_t>(15, 99), {}, {}, {}, turned});
    keep("turned.png");
    writePicture(work / "rgb.tif", std::vector<TiffPage>{{5, 3, PHOTOMETRIC_RGB, 3, rgb, {}, ORIENTATION_TOPLEFT, {}}});
    keep("rgb.tif");
    // Four inks and one alpha sample for 3 x 3 pixels need 45 bytes, so only the start of the
    // 60-byte buffer is passed.
    writePicture(work / "cmyk_alpha.tif",
                 std::vector<TiffPage>{{3, 3, PHOTOMETRIC_SEPARATED, 5, std::vector<uint8_t>(cmyk.begin(), cmyk.begin() + 45),
                                        {EXTRASAMPLE_UNASSALPHA}, ORIENTATION_BOTRIGHT, {}}});
    keep("cmyk_alpha.tif");
    {
        TIFF* t = TIFFOpen((work / "tiled.tif").c_str(), "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 20);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 5);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
        // Tiles are written at full size even where the picture ends inside them. At 20 x 5
        // pixels, two tiles cover the width (x = 0 and 16), and the second holds just 4 picture
        // columns.
        std::vector<uint16_t> tile(16 * 16, 30000);
        for (uint32_t x = 0; x < 20; x += 16) TIFFWriteTile(t, tile.data(), x, 0, 0, 0);
        // Closing writes the TIFF directory, without which the file read by keep would be no
        // usable picture.
        TIFFClose(t);
    }
    keep("tiled.tif");
    writePicture(work / "rgb.jpg", JpegPicture{5, 3, 3, rgb, {}, 0});
    keep("rgb.jpg");
    writePicture(work / "cmyk.jpg", JpegPicture{5, 3, 4, cmyk, {}, 8});
    keep("cmyk.jpg");
    {
        FILE* f = std::fopen((work / "progressive.jpg").c_str(), "wb");
        jpeg_compress_struct c{};
        jpeg_error_mgr err{};
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        jpeg_stdio_dest(&c, f);
        c.image_width = 5;
        c.image_height = 3;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        // The defaults depend on the input colour space, so that is set before; the progressive
        // scan script is built on the defaults, so it comes after, and both precede the start of
        // compression.
        jpeg_set_defaults(&c);
        jpeg_simple_progression(&c);
        jpeg_start_compress(&c, TRUE);
        for (int y = 0; y < 3; ++y) {
            JSAMPROW row = &rgb[std::size_t(y) * 15];
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        // libjpeg does not close the stream it was given; fclose flushes the last bytes before
        // keep reads the file.
        std::fclose(f);
    }
    keep("progressive.jpg");
    // Hostile ones: a tile and a progressive picture far larger than their files.
    writeTallTileTiff(work / "tall_tile.tif");
    keep("tall_tile.tif");
    // A progressive JPEG is normally decoded by holding the coefficients of the whole picture,
    // here 1.6 billion pixels, while the image_reader target allows 16 MiB.
    jpegBytes(work / "claims_40000.jpg", true, 40000, 40000);
    keep("claims_40000.jpg");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vz-fuzz-seeds OUT-FOLDER BIN-FOLDER\n");
        return 2;
    }
    const fs::path out = argv[1], bin = argv[2];
    const fs::path work = out / "work";
    // A run that stopped early leaves its work folder behind. Removing it gives the settings store
    // an empty start, so old settings cannot reach default.block.
    fs::remove_all(work);
    for (const char* sub : {"host", "cache", "tmp"}) fs::create_directories(work / sub);

    vz::FileSettingsStore store(work / "config");
    QuietInteraction ui;
    StillClock clock;
    vz::RecordingSpooler spooler;
    vz::HeadlessWindowFactory windows;
    vz::Plugin plugin(vz::PluginServices{store, ui, clock, spooler, windows,
                                         vz::Folders{work / "host", work / "cache", work / "tmp"}});
    plugin.initialize(0);

    // The block is saved twice: here before any job, and again after both jobs, when printedStream
    // has changed the output file and the screen mode.
    std::vector<uint8_t> block(VZ_DRIVER_STATE_SIZE);
    plugin.getData(block.data());
    put(out / "settings_block", "default.block", block);
    put(out / "settings_store", "key.reg", readAll(store.keyFile("\\software\\Kestrawyn")));

    for (int screen : {0, 1}) {
        std::vector<uint8_t> stream = printedStream(plugin, spooler, work / "job.prn", screen);
        if (stream.empty()) {
            std::fprintf(stderr, "vz-fuzz-seeds: the seed job printed nothing\n");
            return 1;
        }
        put(out / "device_stream", "printed" + std::to_string(screen) + ".prn", stream);
    }
    plugin.getData(block.data());
    put(out / "settings_block", "after_job.block", block);

    for (int depth : {24, 32}) {
        // Three pixels of 24 bits take 9 bytes, which BMP pads to 12 per row; at 32 bits the row
        // is 12 bytes already. The two depths thus cover rows with and without padding.
        vz::Bitmap bitmap(3, 2, depth);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x) vz::setPixel(bitmap.raw(), x, y, {uint8_t(x * 90), uint8_t(y * 200), 7, 9});
        put(out / "bitmap", "small" + std::to_string(depth) + ".bmp", vz::encodeBmp(bitmap.raw()));
    }

    // Three lookup points, then the start of a real device table.
    for (const auto& entry : fs::directory_iterator(bin / "Profiles")) {
        if (entry.path().extension() != ".LUT") continue;
        // The three doubles fill these 24 bytes exactly, in the machine's own byte order; with at
        // most 4096 table bytes behind them, a seed stays within 4120 bytes.
        std::vector<uint8_t> seed(24);
        const double point[3] = {0.25, -0.5, 0.75};
        std::memcpy(seed.data(), point, sizeof point);
        std::vector<uint8_t> table = readAll(entry.path(), 4096);
        seed.insert(seed.end(), table.begin(), table.end());
        put(out / "device_lut", entry.path().stem().string() + ".seed", seed);
    }
    // The first 1084 bytes are enough, because the screen_file target repeats its input up to the
    // full screen size.
    for (const auto& entry : fs::directory_iterator(bin / "Data"))
        if (entry.path().extension() == ".dmx")
            put(out / "screen_file", entry.path().filename().string(), readAll(entry.path(), 60 + 1024));
    // The pictures are built in the work folder, so it can be removed only after this call.
    putPictures(out / "image_reader", work);
    fs::remove_all(work);
    return 0;
}
