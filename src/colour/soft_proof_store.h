// The soft proof of a job's picture: the picture reduced to a colour table with an
// index map, each table entry carrying its source colour, its gamut-mapped colour
// and how that looks on the monitor, so that a change of the mapping only
// recomputes the table, never the picture.
#pragma once

#include <cstdint>
#include <vector>

#include "colour/ciecam97.h"
#include "colour/colour_conversions.h"
#include "colour/gamut_mapping.h"
#include "colour/colour_quantizer.h"
#include "platform/bitmap.h"

namespace vz {

struct SoftProofEntry {
    PaletteColour picture;  // colour in the picture
    PaletteColour display;  // mapped colour on the monitor
    Jab source;             // CIECAM97 of the input RGB model, black corrected
    Jab mapped;             // source through the working gamut mapping
    int32_t index = 0;
};

class SoftProofStore {
public:
    bool empty() const { return entries_.empty(); }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    const std::vector<SoftProofEntry>& entries() const { return entries_; }
    const std::vector<int32_t>& indexMap() const { return indexMap_; }

    // BuildSoftProof: quantises and indexes a picture already fitted by the caller
    // (levels 0 means 500), then maps the table with the working record.
    void build(const VzBitmap& picture, int32_t levels, ColourModels& models, GamutMapper& mapper);
    // RemapSoftProof: every entry's mapped and display colour again.
    void remap(bool useMapping, ColourModels& models, GamutMapper& mapper);
    void clear();

    // The proof as the monitor shows it at width x height (0 meaning the stored
    // size), each output pixel taking the colour of one stored pixel, unfiltered.
    Bitmap renderDisplay(int32_t width, int32_t height) const;
    // The mapped proof as L*a*b* codes (L x 2.55, a + 128, b + 128), the L*a*b*
    // white being the media white while it renders.
    Bitmap renderLab(ColourModels& models) const;

private:
    int32_t width_ = 0, height_ = 0;
    std::vector<SoftProofEntry> entries_;
    std::vector<int32_t> indexMap_;
};

// An RGB picture as L*a*b* codes, with the input RGB white as the L*a*b* white.
Bitmap PictureToLab(const VzBitmap& picture, ColourModels& models);

}  // namespace vz
