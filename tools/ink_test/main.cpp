// vz-ink-test: prints an ink test (one ramp from no ink to full ink per ink)
// through the device engine to a file or a print queue, so the device stream can
// be produced and looked at without a host program.
#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>
#include <iostream>
#include <span>
#include <vector>

#include "output/device_engine.h"
#include "output/screen_selection.h"
#include "platform/folder_settings.h"
#include "platform/settings_store.h"
#include "platform/spooler.h"

// Turns the command line into an EngineConfig, builds one ramp row and feeds it to a DeviceEngine
// band after band, one band per ink plane. The config is filled before the sink is opened and the
// engine built, and the engine is then driven in a fixed order: header, page start, rows, footer,
// finish. An output that can't be opened, a failed write or an exception gives exit code 1;
// messages and the closing summary go to standard error.
int main(int argc, char** argv) {
    CLI::App app{"Prints a ramp of every ink directly through the device engine."};
    std::string output;
    int printer = -1;
    int inkSet = 0, dotStyle = 0, screenMode = 0, noise = 5, passes = 4;
    int resolutionX = 720, resolutionY = 720;
    double widthMm = 200, bandMm = 10;
    bool listPrinters = false;
    app.add_option("-o,--output", output, "write the stream to this file instead of a queue");
    app.add_option("-p,--printer", printer, "queue index in the system's list, -1 the default queue");
    app.add_flag("--list", listPrinters, "list the queues and exit");
    app.add_option("--ink-set", inkSet, "ink set 0..5")->check(CLI::Range(0, 5));
    app.add_option("--dot-style", dotStyle, "dot style 0..5 (3..5: two bits per dot)")->check(CLI::Range(0, 5));
    app.add_option("--screen-mode", screenMode, "0 error diffusion, 1..5 screens, 11 keep")->check(CLI::Range(0, 255));
    app.add_option("--noise", noise, "noise amplitude")->check(CLI::Range(0, 128));
    app.add_option("--passes", passes, "print passes")->check(CLI::Range(1, 64));
    app.add_option("--resolution-x", resolutionX, "dots per inch across")->check(CLI::Range(36, 2880));
    app.add_option("--resolution-y", resolutionY, "dots per inch along")->check(CLI::Range(36, 2880));
    app.add_option("--width", widthMm, "ramp length in mm")->check(CLI::Range(1.0, 5000.0));
    app.add_option("--band", bandMm, "height of each ink's band in mm")->check(CLI::Range(0.5, 1000.0));
    // The macro returns from main on --help or a bad argument. The range checks run here too, so
    // the enum casts and size sums below only see values within the declared limits.
    CLI11_PARSE(app, argc, argv);

    try {
        vz::CupsSpooler spooler;
        if (listPrinters) {
            // Counts in the order the spooler lists the queues, giving the index that --printer
            // takes.
            int i = 0;
            for (const vz::PrinterEntry& p : spooler.printers())
                std::cout << i++ << "\t" << p.deviceName << "\t" << p.driverName << "\t" << p.portName << "\n";
            return 0;
        }
        vz::HalftoneState halftone;
        vz::HeadlessInteraction interaction;
        vz::FileSettingsStore store(vz::FileSettingsStore::defaultRoot());
        vz::FolderSettings folders(store, vz::Folders::fromSystem());

        vz::EngineConfig config;
        config.resolutionX = resolutionX;
        config.resolutionY = resolutionY;
        config.passes = passes;
        config.inkSet = vz::InkSet(inkSet);
        config.dotStyle = vz::DotStyle(dotStyle);
        config.screenMode = vz::ScreenMode(screenMode);
        // Reads config.screenMode, so it must come after that field is set.
        config.screens = vz::SelectScreens(config.screenMode, halftone.screens, {folders.dataFolder(), resolutionX, resolutionY});
        // Draws from the same halftone.random that the engine is given later.
        config.noise = vz::drawNoise(halftone.random, noise);
        config.screenAngles = {0, 15, 75, 0, 45, 45, 15, 75};
        const int32_t width = int32_t(widthMm / 25.4 * resolutionX);
        // Both sizes truncate to whole dots: 10 mm at 720 dpi is 283.46, so 283 rows. The smallest
        // band, 0.5 mm at 36 dpi, truncates to 0; the minimum of 1 keeps r / band below from
        // dividing by zero.
        const int32_t band = std::max(1, int32_t(bandMm / 25.4 * resolutionY));
        const int32_t planes = config.planes();
        config.sourceWidth = config.printWidth = width;
        config.printHeight = band * planes;

        std::unique_ptr<vz::ByteSink> sink = vz::openSpoolOutput(spooler, interaction, printer, "vz ink test", output);
        if (!sink) {
            std::cerr << "vz-ink-test: cannot open the output: " << spooler.lastErrorText() << "\n";
            return 1;
        }
        vz::DeviceEngine engine(config, halftone.random, std::move(sink));
        engine.writeHeader();
        engine.startPage();
        std::vector<uint8_t> ramp(std::size_t(width) + 8);
        // Runs from 255 (no ink) at the left to 0 (full ink) at the last dot: with a width of
        // 5669, x = 2834 gives 255 - 127 = 128. The inner max covers a ramp one dot wide, where
        // width - 1 is 0.
        for (int32_t x = 0; x < width; ++x) ramp[std::size_t(x)] = uint8_t(255 - int64_t(x) * 255 / std::max(1, width - 1));
        // A write error ends the rows early, but the footer and finish() still run, and finish()
        // decides the exit code.
        for (int32_t r = 0; r < config.printHeight && !engine.writeError(); ++r) {
            // a plane filled by splitting shows through its dark partner's ramp
            const int32_t plane = r / band;
            // Starts as all null on every row, so at most the current band's plane carries the
            // ramp. With 283 rows per band, rows 0 to 282 are plane 0 and row 283 starts plane 1.
            std::array<const uint8_t*, vz::kMaxPlanes> inkRows{};
            if (vz::planeRole(config.inkSet, plane) != vz::PlaneRole::SplitOnly) inkRows[std::size_t(plane)] = ramp.data();
            engine.printRow(std::span(inkRows.data(), std::size_t(planes)));
        }
        engine.writeFooter();
        if (!engine.finish()) {
            std::cerr << "vz-ink-test: writing failed: " << spooler.lastErrorText() << "\n";
            return 1;
        }
        std::cerr << "vz-ink-test: " << engine.bytesWritten() << " bytes, " << planes << " inks, " << width << " x "
                  << config.printHeight << " dots\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "vz-ink-test: " << e.what() << "\n";
        return 1;
    }
}
