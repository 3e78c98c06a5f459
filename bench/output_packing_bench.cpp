// Packing plus compression of halftoned rows (37,440 dots, one bit per dot)
// beside libtiff's PackBits coder on the same packed rows, and beside memcpy.
// The rows are what the device gets: error diffusion of a smooth gradient and of
// a photo-like field, and a screened mid-grey. (Error-diffused flat mid-grey is
// a checkerboard whose packed bytes are one long repeat, an easy case for any
// coder; it is kept for comparison.)
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "output/halftone_kernels.h"
#include "output/raster_packing.h"
#include "ratio_report.h"

namespace {

// Sixteen halftoned rows per picture are made once and then fed to two coders. packAndCompress
// packs and compresses them row by row in place, while libtiffPackBits packs them before timing
// starts and writes them as one strip per iteration into a TIFF held in memory. All the
// benchmarks, memcpy included, count packed bytes as items, so their ratios compare bytes per
// second although the work per iteration is split differently.
constexpr int32_t kWidth = 37440;
constexpr int kRows = 16;
// Exactly 4680, with no partly filled byte at the end of a row.
constexpr int32_t kPackedBytes = kWidth / 8;

// The order must match the array in dotRows, which is indexed by these values.
enum class Picture { DiffusedGradient, DiffusedPhoto, ScreenedGrey, DiffusedFlatGrey };

// Continuous-tone value of row r, dot x.
uint8_t tone(Picture picture, int r, int32_t x, const std::vector<double>& phases) {
    switch (picture) {
        case Picture::DiffusedGradient:
            // Runs from 0 at the first dot to 255 at the last. The largest product, 37439 * 255,
            // is about 9.5 million and fits in 32 bits.
            return uint8_t(x * 255 / (kWidth - 1));
        case Picture::DiffusedPhoto: {
            // a few smooth waves of random phase, as broad shapes, with a fine grain
            double v = 128;
            // Phases are used in pairs, so nine of them give four waves (i = 0, 2, 4, 6) and leave
            // the ninth for the grain below.
            for (std::size_t i = 0; i + 1 < phases.size(); i += 2)
                v += 40 * std::sin(double(x) * (0.0005 + 0.0007 * double(i)) + phases[i]) *
                     std::cos(double(r) * 0.01 * double(i + 1) + phases[i + 1]);
            v += 12 * std::sin(double(x) * 0.9 + phases.back() * double(r));
            // Four waves of 40 and a grain of 12 can reach 172 either side of 128, and converting
            // a double outside 0..255 to a byte is undefined, hence the clamp.
            return uint8_t(std::clamp(v, 0.0, 255.0));
        }
        // Both grey pictures share this tone and differ only in how makeRows halftones it.
        default:
            return 128;
    }
}

// Dot codes, one bit per dot, of 16 consecutive rows of the picture.
std::vector<std::vector<uint8_t>> makeRows(Picture picture) {
    vz::HalftoneState halftone;
    // A reference, so the noise table and the per-row draws below advance one generator, and
    // reordering them would change the rows.
    vz::RandomGenerator& random = halftone.random;
    const vz::NoiseTable noise = vz::drawNoise(random, 5);
    const bool screened = picture == Picture::ScreenedGrey;
    const vz::LevelSet levels = screened ? vz::LevelSet::forScreening(1) : vz::LevelSet::forDiffusion(1);
    const vz::DiffusionTables diffusion(levels, noise);
    const vz::ThresholdScreen ordered;
    uint32_t u0 = 0, v0 = 0;
    // Seeded afresh on each call, so the phases do not depend on which pictures were made before.
    std::mt19937 gen(21);
    std::vector<double> phases(9);
    for (double& p : phases) p = std::uniform_real_distribution<double>(0, 2 * std::numbers::pi)(gen);
    const int32_t sin = int32_t(std::nearbyint(std::sin(15 * std::numbers::pi / 180) * 65536));
    const int32_t cos = int32_t(std::nearbyint(std::cos(15 * std::numbers::pi / 180) * 65536));
    // Outside the row loop, because diffusion passes its errors on to the next row.
    std::vector<int32_t> errors(kWidth + 8, 0);
    std::vector<std::vector<uint8_t>> out;
    for (int r = 0; r < kRows; ++r) {
        std::vector<uint8_t> row(kWidth + 8, 0);
        for (int32_t x = 0; x < kWidth; ++x) row[std::size_t(x)] = tone(picture, r, x, phases);
        if (screened) {
            u0 += uint32_t(sin);
            v0 += uint32_t(cos);
            vz::screenRow(levels, noise, ordered, u0, v0, sin, cos, uint8_t(random.random(256)), row.data(), kWidth);
        } else {
            // Even rows run with -1 and odd rows with 1, so the scan direction alternates.
            vz::diffuseRow(diffusion, uint8_t(random.random(256)), row.data(), errors.data(), kWidth, r % 2 ? 1 : -1);
        }
        out.push_back(row);
    }
    return out;
}

const std::vector<std::vector<uint8_t>>& dotRows(Picture picture) {
    // The first call builds all four pictures, whichever is asked for. Callers fetch their rows
    // before the timed loop, so this cost stays out of the results.
    static const std::vector<std::vector<uint8_t>> rows[] = {
        makeRows(Picture::DiffusedGradient), makeRows(Picture::DiffusedPhoto), makeRows(Picture::ScreenedGrey),
        makeRows(Picture::DiffusedFlatGrey)};
    return rows[int(picture)];
}

void packAndCompress(benchmark::State& state, Picture picture) {
    const std::vector<std::vector<uint8_t>>& source = dotRows(picture);
    // A working copy, since packing happens in place and the shared rows must stay intact for the
    // other benchmarks.
    std::vector<std::vector<uint8_t>> rows = source;
    std::vector<uint8_t> out(vz::compressedBufferSize(kWidth, 1));
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            uint8_t* data = rows[std::size_t(r)].data();
            // packing overwrites the row's first bytes; they are put back first (counted against us)
            std::memcpy(data, source[std::size_t(r)].data(), kPackedBytes);
            const int32_t last = vz::PackRow(data, kWidth - 1, 1);
            const int32_t n = vz::CompressRow(data, out.data(), last);
            benchmark::DoNotOptimize(n);
            // n is taken as the index of the last coded byte, so the row counts as n + 1 bytes.
            bytes += n + 1;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows * kPackedBytes);
    // Coded size over packed size: 0.25 means a quarter is left, and above 1 the coding made the
    // rows larger.
    state.counters["coded"] = double(bytes) / double(state.iterations() * kRows * kPackedBytes);
}

// A TIFF in memory, so libtiff's coder is measured without disk writes.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    // The one file position, moved by reads, writes and seeks alike.
    toff_t pos = 0;
};
tsize_t memRead(thandle_t h, tdata_t buf, tsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    // Signed, because a seek may leave the position past the end. The difference is then negative
    // and the read returns 0 bytes.
    const tsize_t avail = tsize_t(f->bytes.size()) - tsize_t(f->pos);
    const tsize_t k = n < avail ? n : (avail > 0 ? avail : 0);
    std::memcpy(buf, f->bytes.data() + f->pos, std::size_t(k));
    f->pos += toff_t(k);
    return k;
}
tsize_t memWrite(thandle_t h, tdata_t buf, tsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    // Grows only when the write passes the end, so writing over earlier bytes keeps what follows
    // them. A gap left by a seek is filled with zeros.
    if (f->pos + toff_t(n) > f->bytes.size()) f->bytes.resize(std::size_t(f->pos + toff_t(n)));
    std::memcpy(f->bytes.data() + f->pos, buf, std::size_t(n));
    f->pos += toff_t(n);
    return n;
}
toff_t memSeek(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemoryFile*>(h);
    // Anything other than SEEK_SET or SEEK_CUR counts from the end. The offset is unsigned, so a
    // backward seek relies on wraparound in the addition.
    f->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? f->pos + off : f->bytes.size() + off;
    return f->pos;
}
// Nothing to release: the bytes belong to the MemoryFile of the caller, and 0 reports success.
int memClose(thandle_t) { return 0; }
toff_t memSize(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
// 0 tells libtiff that mapping is unavailable, so it goes through memRead and the unmap callback
// has nothing to do.
int memMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void memUnmap(thandle_t, tdata_t, toff_t) {}

void libtiffPackBits(benchmark::State& state, Picture picture) {
    // the same rows, packed once
    std::vector<uint8_t> strip;
    for (const std::vector<uint8_t>& r : dotRows(picture)) {
        // PackRow overwrites its input, so it gets a copy rather than the shared row.
        std::vector<uint8_t> row = r;
        vz::PackRow(row.data(), kWidth - 1, 1);
        // Only the packed front of the row is kept, which makes the strip 16 * 4680 = 74880 bytes.
        strip.insert(strip.end(), row.begin(), row.begin() + kPackedBytes);
    }
    constexpr uint32_t kStrips = 256;
    MemoryFile file;
    TIFF* tif = nullptr;
    // Starts as if a file were full, so the first iteration opens one.
    uint32_t next = kStrips;
    TIFFSetWarningHandler(nullptr);
    for (auto _ : state) {
        if (next == kStrips) {
            state.PauseTiming();
            // The old file is closed before its storage is replaced, because closing still writes
            // the directory through the callbacks. Starting anew every 256 strips also bounds the
            // memory used, and the pause keeps all this out of the timing.
            if (tif) TIFFClose(tif);
            file = MemoryFile{};
            tif = TIFFClientOpen("mem", "w", &file, memRead, memWrite, memSeek, memClose, memSize, memMap, memUnmap);
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(kWidth));
            // 16 rows for each of 256 strips is 4096 rows, so strip numbers 0 to 255 are valid.
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(kRows * kStrips));
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(kRows));
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            next = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(TIFFWriteEncodedStrip(tif, next++, strip.data(), tmsize_t(strip.size())));
    }
    // The last file is still open after the loop, and must be closed while the MemoryFile it
    // writes to exists.
    if (tif) TIFFClose(tif);
    state.SetItemsProcessed(state.iterations() * kRows * kPackedBytes);
}

// The argument serves as enumerator and name suffix at once, so it must be spelled exactly as in
// Picture.
#define VZ_PACKING_BENCH(picture)                                                                   \
    void BM_PackAndCompress_##picture(benchmark::State& s) { packAndCompress(s, Picture::picture); } \
    BENCHMARK(BM_PackAndCompress_##picture);                                                        \
    void BM_LibtiffPackBits_##picture(benchmark::State& s) { libtiffPackBits(s, Picture::picture); } \
    BENCHMARK(BM_LibtiffPackBits_##picture);                                                        \
    VZ_BENCH_RATIO(BM_PackAndCompress_##picture, BM_LibtiffPackBits_##picture);

VZ_PACKING_BENCH(DiffusedGradient)
VZ_PACKING_BENCH(DiffusedPhoto)
VZ_PACKING_BENCH(ScreenedGrey)
VZ_PACKING_BENCH(DiffusedFlatGrey)

void BM_Memcpy(benchmark::State& state) {
    // The same 74880 bytes per iteration as the packed rows, so the ratio below compares equal
    // amounts of data.
    std::vector<uint8_t> from(std::size_t(kRows) * kPackedBytes, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows * kPackedBytes);
}
BENCHMARK(BM_Memcpy);
VZ_BENCH_RATIO(BM_PackAndCompress_DiffusedPhoto, BM_Memcpy);

}  // namespace
