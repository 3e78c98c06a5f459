/*
 * Keeps a picture as a colour table plus one table index per pixel, and renders proofs from these.
 * build fills the table and the map, and remap derives the mapped and display colours from each
 * entry's unchanged source. renderDisplay and renderLab then only look colours up, so they show
 * the state of the last remap. PictureToLab stands apart: it converts a picture pixel by pixel
 * without the store.
 */
#include "colour/soft_proof_store.h"

#include <algorithm>
#include <cmath>

namespace vz {

namespace {

// Clamping happens on the rounded long, before the narrowing, so 256 becomes 255 instead of
// wrapping to 0.
uint8_t labCode(double v) { return uint8_t(std::clamp<long>(std::lround(v), 0, 255)); }

void writeLab(uint8_t* p, const Lab& lab) {
    p[0] = labCode(lab.l * 2.55);
    // a = -3.6 is stored as 124, and a = 127.6 rounds to 128 and is held at 255.
    p[1] = labCode(std::round(lab.a) + 128);
    p[2] = labCode(std::round(lab.b) + 128);
}

// Sets the L*a*b* white for one piece of work and puts the old one back, also
// when the work fails.
class LabWhiteScope {
public:
    LabWhiteScope(ColourModels& models, const Xyz& white, bool reinit)
        : models_(models), saved_(models.labWhite()), reinit_(reinit) {
        // The initialisers above have already copied the old white, so it can be replaced here.
        // Models that depend on the white are rebuilt after the change, not before.
        models_.setLabWhite(white);
        if (reinit_) models_.ReinitModels();
    }
    ~LabWhiteScope() {
        models_.setLabWhite(saved_);
        if (reinit_) models_.ReinitModels();
    }
    LabWhiteScope(const LabWhiteScope&) = delete;
    LabWhiteScope& operator=(const LabWhiteScope&) = delete;

private:
    ColourModels& models_;
    Xyz saved_;
    bool reinit_;
};

}  // namespace

void SoftProofStore::clear() {
    entries_.clear();
    indexMap_.clear();
    width_ = height_ = 0;
}

void SoftProofStore::build(const VzBitmap& picture, int32_t levels, ColourModels& models, GamutMapper& mapper) {
    // The old proof goes first and the new one is assembled in locals, so an exception while
    // quantising, indexing or converting leaves the store empty rather than half filled.
    clear();
    std::vector<PaletteColour> table = softProofPalette(picture, levels);
    std::vector<int32_t> indexMap = buildIndexMap(picture, table);
    std::vector<SoftProofEntry> entries(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        SoftProofEntry& e = entries[i];
        e.picture = table[i];
        // The entry's place in the table is the value the index map holds, so entries_ must not be
        // reordered or shortened on its own.
        e.index = int32_t(i);
        e.source = models.RgbToJab(table[i].red, table[i].green, table[i].blue);
        models.CorrectBlackChroma(e.source);
    }
    entries_ = std::move(entries);
    indexMap_ = std::move(indexMap);
    width_ = picture.width;
    height_ = picture.height;
    remap(true, models, mapper);
}

void SoftProofStore::remap(bool useMapping, ColourModels& models, GamutMapper& mapper) {
    if (entries_.empty()) return;
    if (useMapping) mapper.RefreshMappedSource();
    bool mapping = useMapping && !mapper.record.disabled && mapper.record.method != 2;
    for (SoftProofEntry& e : entries_) {
        // Starting from source each time keeps repeated remaps from mapping an already mapped
        // colour. With mapping off, mapped equals source and the display colour is still
        // recomputed.
        e.mapped = e.source;
        if (mapping) mapper.MapColour(e.mapped.j, e.mapped.ac, e.mapped.bc);
        Rgb shown = models.JabToProofRgb(e.mapped);
        e.display = {uint8_t(std::clamp(shown.r, 0, 255)), uint8_t(std::clamp(shown.g, 0, 255)),
                     uint8_t(std::clamp(shown.b, 0, 255))};
    }
}

Bitmap SoftProofStore::renderDisplay(int32_t width, int32_t height) const {
    if (width == 0) width = width_;
    if (height == 0) height = height_;
    // A negative size becomes 0 here and gives an empty bitmap.
    Bitmap out(std::max(width, 0), std::max(height, 0), 24);
    if (entries_.empty() || width_ == 0 || height_ == 0) return out;
    const int64_t w = out.width(), h = out.height();
    for (int32_t y = 0; y < out.height(); ++y) {
        uint8_t* row = out.row(y);
        int32_t sy = int32_t((height_ - 1) * 2 * int64_t(y) / (2 * h - 1));
        for (int32_t x = 0; x < out.width(); ++x) {
            int32_t sx = int32_t((width_ - 1) * 2 * int64_t(x) / (2 * w - 1));
            // The map is stored row by row at the stored width_, not at the output width.
            const PaletteColour& c = entries_[std::size_t(indexMap_[std::size_t(sy) * std::size_t(width_) + std::size_t(sx)])].display;
            row[3 * x] = c.blue, row[3 * x + 1] = c.green, row[3 * x + 2] = c.red;
        }
    }
    return out;
}

Bitmap SoftProofStore::renderLab(ColourModels& models) const {
    Bitmap out(width_, height_, 24);
    if (entries_.empty()) return out;
    Xyz media = models.mediaWhite();
    // The media white is scaled to Y = 1. The scope must open before the table is converted, and
    // it restores the caller's white on return.
    LabWhiteScope scope(models, {media.x / media.y, 1.0, media.z / media.y}, true);
    std::vector<Lab> labs(entries_.size());
    // Converting once per table entry leaves only a lookup for each pixel.
    for (std::size_t i = 0; i < entries_.size(); ++i) labs[i] = models.JabToLab(entries_[i].mapped);
    for (int32_t y = 0; y < height_; ++y) {
        uint8_t* row = out.row(y);
        for (int32_t x = 0; x < width_; ++x)
            writeLab(row + 3 * x, labs[std::size_t(indexMap_[std::size_t(y) * std::size_t(width_) + std::size_t(x)])]);
    }
    return out;
}

Bitmap PictureToLab(const VzBitmap& picture, ColourModels& models) {
    checkBitmap(picture);
    Bitmap out(picture.width, picture.height, 24);
    LabWhiteScope scope(models, models.inputSpace().rgbWhite, false);
    // At 32 bits per pixel the step is 4 and the fourth byte is skipped.
    const int step = picture.bitsPerPixel / 8;
    for (int32_t y = 0; y < picture.height; ++y) {
        // Widening y before the multiplication keeps the offset of a large picture from
        // overflowing 32 bits.
        const uint8_t* in = picture.pixels + std::ptrdiff_t(y) * picture.stride;
        uint8_t* row = out.row(y);
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint8_t* p = in + x * step;
            // Pixels are stored blue first, so the bytes are swapped into r, g, b.
            writeLab(row + 3 * x, models.RgbToLab(Rgb{p[2], p[1], p[0]}));
        }
    }
    return out;
}

}  // namespace vz
