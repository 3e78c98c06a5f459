// Packing plus compression of error-diffused mid-grey rows (37,440 dots) beside
// libtiff's PackBits coder on the same packed rows, and beside memcpy.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <vector>

#include "output/halftone_kernels.h"
#include "output/raster_packing.h"
#include "ratio_report.h"

namespace {

constexpr int32_t kWidth = 37440;
constexpr int kRows = 16;
constexpr int32_t kPackedBytes = kWidth / 8;

// Dot codes of error-diffused mid-grey, one bit per dot.
const std::vector<std::vector<uint8_t>>& dotRows() {
    static const std::vector<std::vector<uint8_t>> rows = [] {
        vz::RandomGenerator random;
        vz::HalftoneTables tables(random);
        tables.BuildNoise(5);
        tables.BuildLevelTables(false, 1, 2);
        std::vector<int32_t> errors(kWidth + 8, 0);
        std::vector<std::vector<uint8_t>> out;
        for (int r = 0; r < kRows; ++r) {
            std::vector<uint8_t> row(kWidth + 8, 0);
            std::fill(row.begin(), row.begin() + kWidth, uint8_t(128));
            vz::errorDiffusionKernel(tables, row.data(), errors.data(), kWidth, 0, 65536, r % 2 ? 1 : -1);
            out.push_back(row);
        }
        return out;
    }();
    return rows;
}

void BM_PackAndCompress(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> rows = dotRows();
    std::vector<uint8_t> out(vz::compressedBufferSize(kWidth, 1));
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            uint8_t* data = rows[std::size_t(r)].data();
            // packing overwrites the row's first bytes; they are put back first (counted against us)
            std::memcpy(data, dotRows()[std::size_t(r)].data(), kPackedBytes);
            const int32_t last = vz::PackRow(data, kWidth - 1, 1);
            benchmark::DoNotOptimize(vz::CompressRow(data, out.data(), last));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows * kPackedBytes);
}
BENCHMARK(BM_PackAndCompress);

// A TIFF in memory, so libtiff's coder is measured without disk writes.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    toff_t pos = 0;
};
tsize_t memRead(thandle_t h, tdata_t buf, tsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    const tsize_t avail = tsize_t(f->bytes.size()) - tsize_t(f->pos);
    const tsize_t k = n < avail ? n : (avail > 0 ? avail : 0);
    std::memcpy(buf, f->bytes.data() + f->pos, std::size_t(k));
    f->pos += toff_t(k);
    return k;
}
tsize_t memWrite(thandle_t h, tdata_t buf, tsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    if (f->pos + toff_t(n) > f->bytes.size()) f->bytes.resize(std::size_t(f->pos + toff_t(n)));
    std::memcpy(f->bytes.data() + f->pos, buf, std::size_t(n));
    f->pos += toff_t(n);
    return n;
}
toff_t memSeek(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemoryFile*>(h);
    f->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? f->pos + off : f->bytes.size() + off;
    return f->pos;
}
int memClose(thandle_t) { return 0; }
toff_t memSize(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
int memMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void memUnmap(thandle_t, tdata_t, toff_t) {}

void BM_LibtiffPackBits(benchmark::State& state) {
    // the same rows, packed once
    std::vector<uint8_t> strip;
    for (const std::vector<uint8_t>& r : dotRows()) {
        std::vector<uint8_t> row = r;
        vz::PackRow(row.data(), kWidth - 1, 1);
        strip.insert(strip.end(), row.begin(), row.begin() + kPackedBytes);
    }
    constexpr uint32_t kStrips = 256;
    MemoryFile file;
    TIFF* tif = nullptr;
    uint32_t next = kStrips;
    TIFFSetWarningHandler(nullptr);
    for (auto _ : state) {
        if (next == kStrips) {
            state.PauseTiming();
            if (tif) TIFFClose(tif);
            file = MemoryFile{};
            tif = TIFFClientOpen("mem", "w", &file, memRead, memWrite, memSeek, memClose, memSize, memMap, memUnmap);
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(kWidth));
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
    if (tif) TIFFClose(tif);
    state.SetItemsProcessed(state.iterations() * kRows * kPackedBytes);
}
BENCHMARK(BM_LibtiffPackBits);
VZ_BENCH_RATIO(BM_PackAndCompress, BM_LibtiffPackBits);

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> from(std::size_t(kRows) * kPackedBytes, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows * kPackedBytes);
}
BENCHMARK(BM_Memcpy);
VZ_BENCH_RATIO(BM_PackAndCompress, BM_Memcpy);

}  // namespace
