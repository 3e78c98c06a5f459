// `TPrintEngine_Generic`: ink sets, plane configuration, halftoning of a row and
// the split of dark inks into their light companions.
#pragma once

#include "output/plane_workers.h"
#include "output/print_engine.h"

namespace vz {

class TPrintEngine_Generic : public TPrintEngine {
public:
    using TPrintEngine::TPrintEngine;

    // Base fields, then the plane defaults and SetInkSet(0).
    void Create() override;
    // Plane count 4 for ink set 0, 6 for 1 and 2, 8 for 3..5; other values keep it.
    void SetInkSet(int32_t inkSet) override;
    // Level sets A and B (B with the light-ink factor) and the plane flags.
    void ConfigurePlanes() override;
    void WriteHeader() override {}
    // Halftones the planes of level set A, then those of B, then splits light inks.
    void PrintRow(RowRecord& row) override;
    void WriteFooter() override {}

    static std::unique_ptr<TPrintEngine> New(EngineContext context) {
        return createEngine<TPrintEngine_Generic>(std::move(context));
    }

private:
    void halftonePlane(RowRecord& row, int plane);
    // Error diffusion of the row's planes on several threads, each plane's noise
    // draw taken first in the order one thread would take it.
    void diffusePlanesTogether(RowRecord& row, int planes);
    void splitLightInks(RowRecord& row, int planes);

    std::unique_ptr<PlaneWorkers> workers_;
};

}  // namespace vz
