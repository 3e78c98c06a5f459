// What the CUPS driver's tests share: CUPS raster pictures written and read with
// libcupsimage, the filter and riphost run as CUPS and a user run them, and the
// programs of the print system found on the path.
#pragma once

#include <cups/raster.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/png_writer.h"
#include "support/run_command.h"

namespace vz::test {

inline std::filesystem::path buildDir() { return VZ_TEST_BUILD_DIR; }
inline std::filesystem::path buildBin() { return buildDir() / "bin"; }
inline std::filesystem::path sourceDir() { return VZ_TEST_SOURCE_DIR; }

// The program on $PATH (and the system folders), or an empty path.
inline std::filesystem::path findProgram(const std::string& name) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin:/usr/bin";
    for (std::size_t from = 0; from <= path.size();) {
        std::size_t to = path.find(':', from);
        if (to == std::string::npos) to = path.size();
        std::filesystem::path candidate = std::filesystem::path(path.substr(from, to - from)) / name;
        if (to > from && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        from = to + 1;
    }
    return {};
}

// A run of a program found on the path.
inline CommandResult runProgram(const std::string& name, const std::vector<std::string>& args, const TempFolder& scratch,
                                const std::vector<std::string>& env = {}) {
    std::filesystem::path program = findProgram(name);
    if (program.empty()) return {127, "", name + " not found"};
    return runCommand(program, args, env, scratch);
}

// One page of raster: its size, sample depth, colour space and resolution; the
// pixels come from `pixel` (x, y, channel) as 16-bit values, cut to 8 bits for an
// 8-bit page.
struct RasterPage {
    unsigned width = 0, height = 0, bits = 8;
    cups_cspace_t space = CUPS_CSPACE_RGB;
    unsigned resolution = 720;
    std::function<uint16_t(unsigned, unsigned, unsigned)> pixel;
    unsigned channels() const { return space == CUPS_CSPACE_RGB || space == CUPS_CSPACE_SRGB ? 3 : space == CUPS_CSPACE_CMYK ? 4 : 1; }
};

inline cups_page_header2_t rasterHeader(const RasterPage& page) {
    cups_page_header2_t h;
    std::memset(&h, 0, sizeof h);
    h.HWResolution[0] = h.HWResolution[1] = page.resolution;
    h.PageSize[0] = page.width * 72 / page.resolution;
    h.PageSize[1] = page.height * 72 / page.resolution;
    h.cupsWidth = page.width;
    h.cupsHeight = page.height;
    h.cupsBitsPerColor = page.bits;
    h.cupsBitsPerPixel = page.bits * page.channels();
    h.cupsBytesPerLine = page.width * h.cupsBitsPerPixel / 8;
    h.cupsColorOrder = CUPS_ORDER_CHUNKED;
    h.cupsColorSpace = page.space;
    h.cupsNumColors = page.channels();
    return h;
}

// Writes the pages to `fd`; `rowsWritten` (if given) is called after each row.
inline void writeRaster(int fd, const std::vector<RasterPage>& pages,
                        const std::function<void(unsigned)>& rowsWritten = {}) {
    cups_raster_t* r = cupsRasterOpen(fd, CUPS_RASTER_WRITE);
    for (const RasterPage& page : pages) {
        cups_page_header2_t h = rasterHeader(page);
        cupsRasterWriteHeader2(r, &h);
        std::vector<uint8_t> row(h.cupsBytesPerLine);
        for (unsigned y = 0; y < page.height; ++y) {
            for (unsigned x = 0; x < page.width; ++x)
                for (unsigned c = 0; c < page.channels(); ++c) {
                    uint16_t v = page.pixel(x, y, c);
                    std::size_t i = std::size_t(x) * page.channels() + c;
                    if (page.bits == 8) row[i] = uint8_t(v >> 8);
                    else std::memcpy(&row[2 * i], &v, 2);
                }
            cupsRasterWritePixels(r, row.data(), unsigned(row.size()));
            if (rowsWritten) rowsWritten(y + 1);
        }
    }
    cupsRasterClose(r);
}

inline void writeRasterFile(const std::filesystem::path& file, const std::vector<RasterPage>& pages) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    writeRaster(fd, pages);
    ::close(fd);
}

struct RasterSize {
    unsigned width = 0, height = 0, resolution = 0;
};

// The first page of an 8-bit RGB raster as a PNG; its size in dots.
inline RasterSize rasterToPng(const std::filesystem::path& raster, const std::filesystem::path& png) {
    int fd = ::open(raster.c_str(), O_RDONLY | O_CLOEXEC);
    cups_raster_t* r = cupsRasterOpen(fd, CUPS_RASTER_READ);
    cups_page_header2_t h;
    RasterSize size;
    if (r != nullptr && cupsRasterReadHeader2(r, &h) && h.cupsBitsPerPixel == 24) {
        size = {h.cupsWidth, h.cupsHeight, h.HWResolution[0]};
        riphost::PngWriter writer(png.string(), int(h.cupsWidth), int(h.cupsHeight));
        std::vector<uint8_t> row(h.cupsBytesPerLine);
        for (unsigned y = 0; y < h.cupsHeight; ++y) {
            cupsRasterReadPixels(r, row.data(), h.cupsBytesPerLine);
            writer.writeRow(row);
        }
        writer.finish();
    }
    if (r != nullptr) cupsRasterClose(r);
    ::close(fd);
    return size;
}

// The environment of a filter run under CUPS: its cache folder, a home folder that
// must stay untouched, and the PPD.
inline std::vector<std::string> filterEnvironment(const TempFolder& dir) {
    return {"CUPS_CACHEDIR=" + (dir / "cups-cache").string(), "HOME=" + (dir / "home").string(),
            "PPD=" + (buildBin() / "ppd" / "vezezu-do540.ppd").string()};
}

// rastertovezezu on a raster file with the job options `options`, the stream to `out`.
inline CommandResult runFilter(const TempFolder& dir, const std::filesystem::path& raster, const std::string& options,
                               const std::filesystem::path& out) {
    CommandResult r = runCommand(buildBin() / "rastertovezezu", {"7", "user", "job title", "1", options, raster.string()},
                                 filterEnvironment(dir), dir);
    std::error_code ec;
    std::filesystem::copy_file(dir / "stdout.txt", out, std::filesystem::copy_options::overwrite_existing, ec);
    return r;
}

// riphost preview of a stream: its summary line ("... complete").
inline CommandResult preview(const TempFolder& dir, const std::filesystem::path& stream) {
    return runCommand(buildBin() / "riphost", {"preview", stream.string(), "-o", (dir / "preview.png").string()},
                      {"XDG_CONFIG_HOME=" + (dir / "rip-config").string(), "XDG_CACHE_HOME=" + (dir / "rip-cache").string(),
                       "VEZEZU_DO_HEADLESS=1"},
                      dir);
}

// riphost print of a PNG at exactly its dots (720 dpi) with the filter's default settings.
inline CommandResult riphostPrint(const TempFolder& dir, const std::filesystem::path& png, RasterSize size,
                                  const std::string& profile, const std::filesystem::path& out,
                                  const std::vector<std::string>& more = {}) {
    auto mm = [&](unsigned dots) { return std::to_string(dots * 25.4 / size.resolution) + "mm"; };
    std::vector<std::string> args{"print", png.string(), "--width", mm(size.width), "--height", mm(size.height),
                                  "--dpi", std::to_string(size.resolution), "--profile", profile, "--screen",
                                  "diffusion", "--out", out.string()};
    args.insert(args.end(), more.begin(), more.end());
    return runCommand(buildBin() / "riphost", args,
                      {"XDG_CONFIG_HOME=" + (dir / "rip-config").string(), "XDG_CACHE_HOME=" + (dir / "rip-cache").string(),
                       "XDG_DATA_HOME=" + (dir / "rip-data").string(), "VEZEZU_DO_HEADLESS=1"},
                      dir);
}

inline bool endsWithFooter(const std::vector<uint8_t>& stream) {
    const std::string footer = "\x1b%-12345X@PJL RESET\n@PJL ENTER LANGUAGE=RTL\n\x1b" "E";
    return stream.size() >= footer.size() && std::equal(footer.begin(), footer.end(), stream.end() - std::ptrdiff_t(footer.size()));
}

}  // namespace vz::test
