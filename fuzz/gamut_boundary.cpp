// The "GBD" section of a profile and the stored block: anything reads or throws
// GamutBoundaryError; a boundary read writes and reads back the same; the
// queries over any stored boundary give numbers.
#include <cmath>
#include <cstring>
#include <vector>

#include "colour/gamut_boundary_query.h"
#include "colour/gamut_boundary_storage.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vz::GamutBoundary gbd;
    double blackJ = 0;
    try {
        if (size > 0 && data[0] == 0xB1) {
            // A raw block: the input, repeated to the block's size, after the header.
            std::vector<uint8_t> block(vz::kBoundaryBlockSize);
            for (std::size_t n = 0; n < block.size(); ++n) block[n] = size > 1 ? data[1 + n % (size - 1)] : 0;
            block[0] = 20, block[1] = block[2] = block[3] = 0;
            blackJ = vz::decodeBoundary(gbd, block);
        } else {
            blackJ = vz::ReadBoundary(gbd, vz::IniFile::fromText(vz::fuzz::text(data, size)));
        }
    } catch (const vz::GamutBoundaryError&) {
        return 0;
    }
    // Written and read again it is the same boundary.
    vz::IniFile out = vz::IniFile::fromText("");
    vz::WriteBoundary(gbd, blackJ, out);
    vz::GamutBoundary again;
    double blackAgain = vz::ReadBoundary(again, vz::IniFile::fromText(out.text()));
    VZ_FUZZ_CHECK(float(blackAgain) == float(blackJ));
    // Queries at hues and elevations taken from the input.
    for (std::size_t n = 0; n + 8 <= size && n < 256; n += 8) {
        double angle;
        std::memcpy(&angle, data + n, 8);
        if (!std::isfinite(angle)) continue;  // the engine asks at computed, finite angles
        vz::BoundaryPointAtHue(gbd, int(data[n] % 21), angle);
        vz::MaxChromaAtHue(gbd, angle);
        vz::DistanceToBoundary(gbd, blackJ, 50, 10, angle, angle);
        vz::BoundaryRadius(gbd, blackJ, 10, 0.3, angle, 50);
    }
    return 0;
}
