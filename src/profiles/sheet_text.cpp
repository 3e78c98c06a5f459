// FreeType rendering of the sheets' text lines.
#include "profiles/sheet_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <memory>

namespace vz {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/liberation/";

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// Rounds 26.6 fixed point (1/64 pixel) to the nearest whole pixel, halves upwards: 95 gives 127 >>
// 6 = 1, 96 gives 2, and -96 gives -1.
int32_t pixelsOf(FT_Pos value26_6) { return int32_t((value26_6 + 32) >> 6); }

}  // namespace

std::string sheetFaceFile(SheetFace face) {
    std::string file = std::string(kFontFolder) +
                       (face == SheetFace::CourierNew ? "LiberationMono-Regular.ttf" : "LiberationSans-Regular.ttf");
    // With the error code a failed lookup comes back as false instead of a filesystem exception,
    // so callers meet only SheetTextError.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw SheetTextError("the sheet font " + file + " is missing (Debian package fonts-liberation)");
    return file;
}

SheetText renderSheetText(std::span<const std::string> lines, SheetFace face, SheetFontSize sizing, int32_t pixels,
                          int32_t width, SheetTextEdges edges) {
    const bool solid = edges == SheetTextEdges::Solid;
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) throw SheetTextError("FreeType cannot start");
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library(rawLibrary);
    const std::string file = sheetFaceFile(face);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), file.c_str(), 0, &rawFace) != 0)
        throw SheetTextError("the sheet font " + file + " cannot be read");
    // Declared after `library` so that it is destroyed first: FT_Done_FreeType also frees the
    // library's faces, and releasing the face afterwards would touch freed memory.
    std::unique_ptr<FT_FaceRec_, FaceDeleter> ft(rawFace);
    FT_Size_RequestRec request{};
    request.type = sizing == SheetFontSize::Em ? FT_SIZE_REQUEST_TYPE_NOMINAL : FT_SIZE_REQUEST_TYPE_CELL;
    // The height is in 1/64 pixel, as no resolution is set; zero or negative sizes become one
    // pixel.
    request.height = FT_Long(std::max(pixels, 1)) << 6;
    if (FT_Request_Size(ft.get(), &request) != 0) throw SheetTextError("the sheet font cannot take size " + std::to_string(pixels));

    SheetText text;
    text.width = std::max(width, 0);
    text.ascent = pixelsOf(ft->size->metrics.ascender);
    // The descender is negative below the baseline, hence the sign: 640 and -192 give 10 + 3 = 13
    // rows.
    text.lineAdvance = text.ascent + pixelsOf(-ft->size->metrics.descender);
    text.height = text.lineAdvance * int32_t(lines.size());
    text.coverage.assign(std::size_t(text.width) * std::size_t(text.height), 0);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const int32_t baseline = int32_t(line) * text.lineAdvance + text.ascent;
        FT_Pos penX = 0;
        // Unsigned, so that Latin-1 bytes from 128 up become character codes 128..255 and not
        // negative numbers.
        for (unsigned char c : lines[line]) {
            // A character that cannot be loaded is left out and does not move the pen.
            if (FT_Load_Char(ft.get(), c, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot glyph = ft->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            const int32_t left = pixelsOf(penX) + glyph->bitmap_left;
            const int32_t top = baseline - glyph->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                const int32_t y = top + int32_t(row);
                // Each glyph is cut to its own line's band, which protects the neighbouring lines
                // and keeps y inside the picture.
                if (y < int32_t(line) * text.lineAdvance || y >= int32_t(line + 1) * text.lineAdvance) continue;
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    const int32_t x = left + int32_t(column);
                    if (x < 0 || x >= text.width) continue;
                    uint8_t& pixel = text.coverage[std::size_t(y) * std::size_t(text.width) + std::size_t(x)];
                    const uint8_t* bits = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
                    const uint8_t c = bits[column];
                    // Solid edges switch at 64 of 256: 63 leaves no ink, 64 gives full ink.
                    const uint8_t covered = !solid ? c : c < 64 ? 0 : 255;
                    // Neighbouring glyph boxes may overlap; the maximum keeps a later box's empty
                    // pixels from erasing earlier ink.
                    pixel = std::max(pixel, covered);
                }
            }
            penX += glyph->advance.x;
            if (pixelsOf(penX) >= text.width) break;
        }
    }
    return text;
}

}  // namespace vz
