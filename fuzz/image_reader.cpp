// Pictures (PNG, TIFF, JPEG, chosen by their first bytes as riphost does): any
// bytes open and read row by row, or throw ImageError, within the memory budget
// (the run's malloc limit stands above it); the size opened is the size read.
#include <vector>

#include "fuzz_support.h"
#include "host/image_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = vz::fuzz::scratch() / "picture";
    vz::fuzz::writeFile(file, {data, size});
    constexpr std::size_t budget = std::size_t(16) << 20;
    try {
        std::unique_ptr<riphost::ImageReader> reader = riphost::openImage(file, budget);
        const riphost::ImageInfo& info = reader->info();
        VZ_FUZZ_CHECK(info.width > 0 && info.height > 0);
        std::vector<uint8_t> row(std::size_t(info.width) * std::size_t(info.channels()));
        VZ_FUZZ_CHECK(row.size() <= budget);
        // Rows of a few bytes decode in moments; a huge declared size of nothing
        // is read only so far (the rest takes time, not memory).
        std::size_t delivered = 0;
        for (int y = 0; y < info.height && delivered < (std::size_t(64) << 20); ++y) {
            reader->readRow(row);
            delivered += row.size();
        }
        if (delivered < (std::size_t(64) << 20)) {
            try {
                reader->readRow(row);
                VZ_FUZZ_CHECK(!"a row past the last one was read");
            } catch (const riphost::ImageError&) {
            }
        }
    } catch (const riphost::ImageError&) {
    }
    return 0;
}
