// Screen files: a file of any size and content reads or is refused; a screen
// read has its sizes in 1..256 and all its thresholds.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "output/screen_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // As it is (nearly always refused: the size is fixed), and tiled to a screen's
    // size after a header taken from its start.
    vz::parseScreenFile({data, size});
    std::vector<uint8_t> file(vz::kScreenFileSize);
    for (std::size_t n = 0; size > 0 && n < file.size(); n += size)
        std::memcpy(file.data() + n, data, std::min(size, file.size() - n));
    auto screen = vz::parseScreenFile(file);
    if (screen) {
        VZ_FUZZ_CHECK(screen->width >= 1 && screen->width <= 256 && screen->height >= 1 && screen->height <= 256);
        VZ_FUZZ_CHECK(screen->thresholds.size() == 256u * 256u);
    }
    // Through the file system, as a job reads a custom screen.
    std::filesystem::path path = vz::fuzz::scratch() / "fuzz.dmx";
    vz::fuzz::writeFile(path, file);
    auto fromFile = vz::readScreenFile(path);
    VZ_FUZZ_CHECK(fromFile.has_value() == screen.has_value());
    return 0;
}
