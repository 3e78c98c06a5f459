// A device engine over a fresh halftone state and a recording spooler, built
// from `config` as the job control builds it.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "output/device_engine.h"
#include "platform/recording_spooler.h"

namespace vz::test {

struct EngineFixture {
    HalftoneState halftone;
    RecordingSpooler spooler;
    HeadlessInteraction interaction;
    EngineConfig config;
    std::unique_ptr<DeviceEngine> engine;

    EngineFixture() { spooler.queues = {{"test", "Raw", "tofile:/dev/null"}}; }

    // Screening (Ordered unless told), no noise, a flat threshold of 128 everywhere,
    // so every dot's code follows from its value alone; the output opened on queue 0.
    void prepare(InkSet inkSet, DotStyle dotStyle, int32_t width, int32_t height = 10,
                 ScreenMode mode = ScreenMode::Ordered) {
        config.inkSet = inkSet;
        config.dotStyle = dotStyle;
        config.screenMode = mode;
        config.screens.common = ThresholdScreen(std::vector<uint8_t>(kMatrixBytes, 128), 16, 16);
        config.sourceWidth = config.printWidth = width;
        config.printHeight = height;
        engine = std::make_unique<DeviceEngine>(config, halftone.random,
                                                openSpoolOutput(spooler, interaction, 0, "job", ""));
    }

    // One row; plane p takes rows[p], an empty or missing one prints no ink.
    void printRow(const std::vector<std::vector<uint8_t>>& rows = {}) {
        std::array<const uint8_t*, kMaxPlanes> inkRows{};
        for (std::size_t p = 0; p < rows.size(); ++p) inkRows[p] = rows[p].empty() ? nullptr : rows[p].data();
        engine->printRow(std::span(inkRows.data(), std::size_t(config.planes())));
    }

    // The stream so far, every row given sent.
    std::vector<uint8_t> stream() const {
        if (engine) engine->drain();
        return spooler.documents.empty() ? std::vector<uint8_t>{} : spooler.documents.back().bytes;
    }
};

inline std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace vz::test
