// Text on the printed sheets, drawn without any window system: FreeType renders
// the lines in one of the two faces the sheets use into a coverage picture that
// the generators copy into their ink pictures.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/error.h"

namespace vz {

class SheetTextError : public Error {
public:
    explicit SheetTextError(const std::string& message) : Error(ErrorKind::File, message) {}
};

// "Courier New" and "Arial" as the sheets name them; Debian's metric-compatible
// Liberation Mono and Liberation Sans (fonts-liberation) stand in for them.
enum class SheetFace { CourierNew, Arial };

// How big a face is asked for: by its em height (the character height without
// internal leading), or by its cell height (ascent plus descent).
enum class SheetFontSize { Em, Cell };

// Rendered lines: one byte of coverage per pixel (0 nothing, 255 full), rows from
// the top. Line i starts at y = i * lineAdvance, its baseline `ascent` below that.
struct SheetText {
    int32_t width = 0;
    int32_t height = 0;
    int32_t lineAdvance = 0;  // the face's cell height at this size
    int32_t ascent = 0;
    std::vector<uint8_t> coverage;
    uint8_t at(int32_t x, int32_t y) const { return coverage[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The face's file; throws SheetTextError naming the package when it is missing.
std::string sheetFaceFile(SheetFace face);

// How glyph edges are drawn: with their coverage, for text blended over a colour
// picture, or solid for text laid as an ink amount: full ink where a quarter of
// the pixel or more is covered, none elsewhere, where the sheets' few-pixel
// glyphs would otherwise print as a light screen.
enum class SheetTextEdges { Smooth, Solid };

// Renders `lines` (single-byte Latin-1 text) into a picture `width` pixels wide
// (longer lines are cut) and lines x lineAdvance high.
SheetText renderSheetText(std::span<const std::string> lines, SheetFace face, SheetFontSize sizing, int32_t pixels,
                          int32_t width, SheetTextEdges edges = SheetTextEdges::Smooth);

}  // namespace vz
