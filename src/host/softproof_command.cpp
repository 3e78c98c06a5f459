/*
 * Has the driver simulate a picture on the print medium and writes the result as PNG. runSoftProof
 * settles the profile and intent, hands over the picture, opens the window if asked, and fetches
 * the proof bitmap last, so it follows whatever the window changed. Bitmaps exchanged with the
 * driver hold blue first while the reader's and PNG writer's rows hold red first, so both pixel
 * loops swap the outer channels.
 */
#include "host/softproof_command.h"

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "host/image_reader.h"
#include "host/input_colour.h"
#include "host/png_writer.h"

namespace riphost {

void chooseSoftProofProfile(HostSession& session, const std::string& profile, std::optional<int32_t> intent) {
    const DriverExports& d = session.driver();
    if (d.chooseData == nullptr) throw HostError("the driver cannot choose profiles");
    if (!profile.empty()) {
        if (!session.setDatatype(VZ_DT_PROFILE, profile)) throw HostError("the driver rejected the profile name");
        if (!d.chooseData(VZ_CHOOSE_APPLY_PROFILE)) throw HostError(session.failure("the profile cannot be used"));
    } else if (session.getDatatype(VZ_DT_PROFILE).empty() && !d.chooseData(VZ_CHOOSE_APPLY_CLOSEST_PROFILE)) {
        throw HostError(session.failure("no profile fits the settings") + " (give --profile)");
    }
    // Set after the profile, since the intent is meant to lie on top of what applying the profile
    // brings.
    if (intent && !session.setDatatype(VZ_DT_INTENT, std::to_string(*intent)))
        throw HostError(session.failure("the driver rejected the rendering intent"));
}

void setPreviewPicture(HostSession& session, const std::string& image) {
    if (session.driver().setPreview == nullptr) throw HostError("the driver has no soft proof (Set_Plugin_Preview)");
    std::unique_ptr<ImageReader> reader = openImage(image);
    const ImageInfo& info = reader->info();
    InputColour colour(info, {});
    // The soft proof takes the picture as the driver's RGB; a picture whose
    // colours reach beyond it is printed from L*a*b*, which the proof cannot show.
    if (colour.inputMode() != VZ_INPUT_RGB)
        throw HostError(image + ": the soft proof shows RGB pictures whose colours fit the driver's RGB space (" +
                        colour.description() + ")");
    // The driver takes the proof's picture whole; it is held within the reader's budget.
    if (std::size_t(info.width) * std::size_t(info.height) * 3 > kDefaultMemoryBudget)
        throw HostError(image + " is too large for the soft proof (more than " +
                        std::to_string(kDefaultMemoryBudget >> 20) + " MiB of pixels)");
    // Owned from the start, so the bitmap is freed even when reading a row throws.
    std::unique_ptr<VzBitmap, decltype(&vz_bitmap_free)> bitmap(vz_bitmap_create(info.width, info.height, 24),
                                                                &vz_bitmap_free);
    if (!bitmap) throw HostError(image + ": out of memory");
    // One row of each is reused for the whole picture. The input row has as many channels as the
    // file, while the converted row has three bytes per pixel.
    std::vector<uint8_t> in(std::size_t(info.width) * std::size_t(info.channels())), rgb(std::size_t(info.width) * 3);
    for (int y = 0; y < info.height; ++y) {
        reader->readRow(in);
        colour.convert(in, rgb);
        // Rows lie stride bytes apart, which need not equal 3 * width. The offset is computed in
        // ptrdiff_t so that large pictures do not overflow int.
        uint8_t* row = bitmap->pixels + std::ptrdiff_t(y) * bitmap->stride;
        for (int x = 0; x < info.width; ++x) {
            // Red and blue change places: an RGB pixel 10, 20, 30 is stored as 30, 20, 10.
            row[3 * x] = rgb[std::size_t(3 * x + 2)];
            row[3 * x + 1] = rgb[std::size_t(3 * x + 1)];
            row[3 * x + 2] = rgb[std::size_t(3 * x)];
        }
    }
    // The bitmap is freed when this function returns, so the driver must not rely on these pixels
    // after the call.
    session.driver().setPreview(bitmap.get());
}

void writeGmaBitmap(HostSession& session, VzBitmap* bitmap, const std::string& file, const std::string& what) {
    // Takes ownership before any check, so the bitmap is freed on every way out, including a
    // refused size or a failed write. A null pointer is accepted here and reported by the next
    // line.
    std::unique_ptr<VzBitmap, decltype(&vz_bitmap_free)> owned(bitmap, &vz_bitmap_free);
    if (!owned || owned->width <= 0 || owned->height <= 0) throw HostError(session.failure("the driver gave no " + what));
    PngWriter png(file, owned->width, owned->height);
    std::vector<uint8_t> rgb(std::size_t(owned->width) * 3);
    // Bytes per pixel: 3 for 24 bits, 4 for 32. With 4, pixel 2 starts at byte 8, its red is at
    // byte 10, and byte 11 is skipped.
    const int step = owned->bitsPerPixel / 8;
    for (int y = 0; y < owned->height; ++y) {
        const uint8_t* row = owned->pixels + std::ptrdiff_t(y) * owned->stride;
        for (int x = 0; x < owned->width; ++x) {
            rgb[std::size_t(3 * x)] = row[step * x + 2];
            rgb[std::size_t(3 * x + 1)] = row[step * x + 1];
            rgb[std::size_t(3 * x + 2)] = row[step * x];
        }
        png.writeRow(rgb);
    }
    // Called only after the last row; an exception in the loop leaves the PNG unfinished.
    png.finish();
}

// CheckedTransformer replaces a name by its number, also lets one of these numbers through as
// typed, and refuses anything else while the command line is parsed. Names must match in case, as
// no case filter is given.
CLI::CheckedTransformer intentNames() {
    return CLI::CheckedTransformer(std::map<std::string, int32_t>{{"perceptual", VZ_INTENT_PERCEPTUAL},
                                                                  {"saturation", VZ_INTENT_SATURATION},
                                                                  {"relative", VZ_INTENT_RELATIVE},
                                                                  {"absolute", VZ_INTENT_ABSOLUTE}});
}

// The options are bound to the fields of o by reference, so o must outlive the parsing of the
// command line.
CLI::App* addSoftProofCommand(CLI::App& app, SoftProofOptions& o) {
    CLI::App* c = app.add_subcommand("softproof", "write how a picture will print on the medium, as seen on an sRGB "
                                                  "display (the media's white simulated)");
    c->add_option("IMAGE", o.image, "picture (PNG, TIFF or JPEG, RGB)")->required()->check(CLI::ExistingFile);
    c->add_option("--profile", o.profile, "profile file or name; without it the settings' profile");
    c->add_option("--intent", o.intent, "rendering intent: perceptual, saturation, relative or absolute")
        ->transform(intentNames());
    auto* out = c->add_option("-o,--output", o.output, "PNG picture of the soft proof");
    auto* window = c->add_flag("--window", o.window, "open the soft-proof window; Accept keeps its mapping in the settings");
    // Neither option is required alone, but at least one must be given, which can only be judged
    // after parsing. The option pointers are captured by value because the local variables are
    // gone by the time the callback runs.
    c->callback([out, window] {
        if (out->count() == 0 && window->count() == 0) throw CLI::RequiredError("-o or --window");
    });
    return c;
}

int runSoftProof(HostSession& session, const SoftProofOptions& o) {
    const DriverExports& d = session.driver();
    if (d.getGmaData == nullptr) throw HostError("the driver has no soft proof (Get_GMA_Data)");
    // This also checks that chooseData exists, so the window call below can use it without a test
    // of its own.
    chooseSoftProofProfile(session, o.profile, o.intent);
    setPreviewPicture(session, o.image);
    if (o.window) {
        const bool accepted = d.chooseData(VZ_CHOOSE_GMA_TOOLS) != 0;
        // Zero with an error text is a failure and throws; zero without one means the window was
        // closed without accepting, and the run goes on.
        if (!accepted) {
            const std::string reason = session.lastError();
            if (!reason.empty()) throw HostError(reason + "; nothing changed");
        }
        if (accepted) session.keepSettingsBlock();
        if (!o.quiet)
            std::fprintf(stderr, "%s\n", accepted ? "the chosen gamut mapping is kept in the settings"
                                                  : "the soft-proof window changed nothing");
    }
    // With both --window and -o the PNG is written whether or not the window's mapping was
    // accepted.
    if (!o.output.empty()) {
        // The driver returns the bitmap under another type, hence the cast. writeGmaBitmap takes
        // it over, frees it and throws if it is null.
        writeGmaBitmap(session, reinterpret_cast<VzBitmap*>(d.getGmaData(2, 0, 0, 0)), o.output, "soft proof");
        if (!o.quiet)
            std::fprintf(stderr, "soft proof of %s with %s: %s\n", o.image.c_str(),
                         session.getDatatype(VZ_DT_PROFILE).c_str(), o.output.c_str());
    }
    return 0;
}

}  // namespace riphost
