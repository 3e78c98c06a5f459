// Print streams read back: any bytes read or throw StreamError naming an offset
// inside the stream; whatever reads draws its preview, whose size is bounded by
// the stream's own bytes, or is refused.
#include <sstream>
#include <stdexcept>

#include "fuzz_support.h"
#include "host/device_stream_reader.h"
#include "host/stream_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::string png = (vz::fuzz::scratch() / "preview.png").string();
    const std::string bytes(vz::fuzz::text(data, size));
    riphost::CutCollector cuts;
    riphost::StreamSummary summary;
    try {
        std::istringstream first(bytes);
        summary = riphost::readDeviceStream(first, cuts);
    } catch (const riphost::StreamError& e) {
        VZ_FUZZ_CHECK(e.offset() <= size);
        return 0;
    }
    VZ_FUZZ_CHECK(summary.cutMoves == int64_t(cuts.moves.size()));
    riphost::PreviewOptions options;
    options.width = 64;
    options.bitsPerDot = (size & 1) ? 2 : 1;
    try {
        riphost::StreamPreview preview(png, options, std::move(cuts.moves));
        std::istringstream second(bytes);
        riphost::readDeviceStream(second, preview);
        preview.finish();
        VZ_FUZZ_CHECK(preview.pictureWidth() <= options.width);
    } catch (const riphost::StreamError&) {
    } catch (const std::invalid_argument&) {  // an ink set without that many planes
    } catch (const std::runtime_error&) {     // no raster, or a size the stream cannot fill
    }
    return 0;
}
