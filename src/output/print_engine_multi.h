// `TPrintEngine_Multi`: the Vezezu DO device engine. PJL job header into HP RTL,
// one compressed raster transfer per plane per row, the footer, and HP-GL/2 cuts.
#pragma once

#include "output/print_engine_generic.h"

namespace vz {

class TPrintEngine_Multi : public TPrintEngine_Generic {
public:
    using TPrintEngine_Generic::TPrintEngine_Generic;

    // The generic ink set, then 2 bits per dot for the variable dot styles 3..5.
    void SetInkSet(int32_t inkSet) override;
    // Throws std::invalid_argument for a resolution that is not positive.
    void WriteHeader() override;
    // Halftones as the generic engine, then packs, compresses and sends every plane.
    void PrintRow(RowRecord& row) override;
    void WriteFooter() override;
    void StartCut() override;
    void EndCut() override;
    // Millimetres to plotter units of 0.025 mm; pen up and absolute move when
    // flags AND 6 = 6, else pen down. The last coordinate goes first.
    void PlotTo(int32_t flags, float u, float v) override;

    static std::unique_ptr<TPrintEngine> New(EngineContext context) {
        return createEngine<TPrintEngine_Multi>(std::move(context));
    }
};

}  // namespace vz
