// A device engine over fresh halftone tables and a recording spooler, set up in
// the order the job control uses.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "output/print_engine_multi.h"
#include "platform/recording_spooler.h"

namespace vz::test {

struct EngineFixture {
    RandomGenerator random;
    HalftoneTables tables{random};
    RecordingSpooler spooler;
    HeadlessInteraction interaction;
    int32_t passes = 4;
    std::unique_ptr<TPrintEngine> engine;

    EngineFixture() {
        spooler.queues = {{"test", "Raw", "tofile:/dev/null"}};
        engine = TPrintEngine_Multi::New({tables, spooler, interaction, [this] { return passes; }});
    }

    // Screening (mode 1 unless 0), no noise, a flat threshold of 128 everywhere,
    // so every dot's code follows from its value alone.
    void prepare(int32_t inkSet, int32_t dotStyle, int32_t width, int32_t height = 10, int32_t mode = 1) {
        engine->DotStyle = dotStyle;
        engine->SetInkSet(inkSet);
        engine->SetScreenMode(mode);
        tables.BuildNoise(0);
        engine->PrintWidth = width;
        engine->PrintHeight = height;
        engine->AllocateRow(engine->PlaneCount, engine->BitsPerDot, mode == 0, width);
        engine->ConfigurePlanes();
        engine->SetScreenAngles({});
        std::vector<uint8_t> flat(kMatrixBytes, 128);
        tables.setMatrix(flat.data(), 16, 16);
    }

    std::vector<uint8_t> stream() const {
        return spooler.documents.empty() ? std::vector<uint8_t>{} : spooler.documents.back().bytes;
    }
};

inline std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace vz::test
