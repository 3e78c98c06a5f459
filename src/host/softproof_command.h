// riphost softproof and gma-data: the driver's soft proof of a picture (how the
// print will look on the medium, shown on an sRGB display with the media's own
// white) and its gamut comparison chart, written as PNG pictures; --window
// opens the driver's soft-proof window on the picture.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "host/host_session.h"

namespace riphost {

struct SoftProofOptions {
    std::string image;              // the picture (PNG, TIFF or JPEG)
    std::string profile;            // empty: the settings' profile (else the closest one)
    std::optional<int32_t> intent;  // VZ_INTENT_...
    std::string output;             // PNG to write; may be empty with `window`
    bool window = false;            // the soft-proof window (Choose_Plugin_Data 11)
    bool quiet = false;
};

// The command line of "riphost softproof"; its options fill `options`.
CLI::App* addSoftProofCommand(CLI::App& app, SoftProofOptions& options);
int runSoftProof(HostSession& session, const SoftProofOptions& options);

// The rendering intents by the names riphost takes.
CLI::CheckedTransformer intentNames();

// Hands the picture to the driver for its soft proof (Set_Plugin_Preview). Throws
// HostError for a picture the soft proof cannot show.
void setPreviewPicture(HostSession& session, const std::string& image);
// The profile of the options (or of the settings, else the closest) applied,
// with the intent's mapping on top.
void chooseSoftProofProfile(HostSession& session, const std::string& profile, std::optional<int32_t> intent);
// Writes a bitmap of Get_GMA_Data as PNG and frees it; throws HostError (naming
// `what`) when the driver gave none.
void writeGmaBitmap(HostSession& session, VzBitmap* bitmap, const std::string& file, const std::string& what);

}  // namespace riphost
