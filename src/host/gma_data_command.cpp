/*
 * Asks the driver for one of two pictures and writes it to a file. The profile and intent are
 * chosen first, then type 1 loads the profile and type 2 sets the preview picture, because the
 * driver draws from that state when the bitmap is requested.
 */
#include "host/gma_data_command.h"

#include "host/softproof_command.h"

namespace riphost {

// The options are bound by reference, so the structure must outlive the parsing of the command
// line.
CLI::App* addGmaDataCommand(CLI::App& app, GmaDataOptions& o) {
    CLI::App* c = app.add_subcommand("gma-data", "write the gamut comparison chart (1) or the soft proof of a "
                                                 "picture (2) as the driver gives them to a host");
    c->add_option("TYPE", o.type, "1 the chart, 2 the soft proof")->required()->check(CLI::IsMember({1, 2}));
    c->add_option("-o,--output", o.output, "PNG picture to write")->required();
    c->add_option("--image", o.image, "the picture of the soft proof (type 2)")->check(CLI::ExistingFile);
    c->add_option("--profile", o.profile, "profile file or name; without it the settings' profile");
    c->add_option("--intent", o.intent, "rendering intent: perceptual, saturation, relative or absolute")
        ->transform(intentNames());
    c->add_option("--width", o.width, "width in pixels (0: 400 for the chart, the stored width for the proof)")
        ->check(CLI::Range(0, 20000));
    c->add_option("--height", o.height, "height in pixels (as --width)")->check(CLI::Range(0, 20000));
    return c;
}

int runGmaData(HostSession& session, const GmaDataOptions& o) {
    const DriverExports& d = session.driver();
    if (d.getGmaData == nullptr || d.loadProfile == nullptr) throw HostError("the driver has no gamut-mapping data");
    chooseSoftProofProfile(session, o.profile, o.intent);
    int32_t width = o.width, height = o.height;
    if (o.type == 1) {
        d.loadProfile();
        // Each side gets its own default: a width of 800 alone gives an 800 by 400 chart.
        if (width == 0) width = 400;
        if (height == 0) height = 400;
    } else {
        // The parser cannot know that only type 2 needs the picture, so this is checked here; zero
        // sizes go to the driver unchanged.
        if (o.image.empty()) throw HostError("gma-data 2 is the soft proof of a picture: give --image");
        setPreviewPicture(session, o.image);
    }
    writeGmaBitmap(session, reinterpret_cast<VzBitmap*>(d.getGmaData(o.type, 0, width, height)), o.output,
                   o.type == 1 ? "gamut comparison chart" : "soft proof");
    return 0;
}

}  // namespace riphost
