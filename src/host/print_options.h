// What a user asks of a print on riphost's command line, and how its words are
// read: lengths with units, resolutions, ink sets and screen modes by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/image_reader.h"

namespace riphost {

struct PrintOptions {
    std::string image;
    std::optional<double> widthMm, heightMm;
    std::string profile;       // empty: the settings' profile
    std::optional<int32_t> inkSet;
    std::optional<int32_t> dpiX, dpiY;
    std::optional<int32_t> passes;
    std::optional<int32_t> screenMode;
    std::optional<int32_t> dotStyle;
    std::string outFile;       // print to this file
    std::string queue;         // or to this queue (name or position)
    std::string cutFile;       // SVG contours to cut after printing
    std::string cutLayer;      // only this layer, group or stroke colour of it (empty: all)
    double cutOffsetXmm = 0, cutOffsetYmm = 0;  // the cuts shifted across and along the media
    bool quiet = false;        // no progress bar and no summary
    std::optional<int32_t> intent;  // rendering intent (VZ_INTENT_...)
    std::string inputProfile;  // the picture's colour space: empty (its own tag), "none" or an ICC file
    bool rawInks = false;      // CMYK amounts printed as exact inks
    bool force = false;        // write the settings' output file over whatever it is
    std::size_t memoryBudget = kDefaultMemoryBudget;  // bytes reading the picture may hold at once
};

// "1320", "1320mm", "132cm", "1.32m", "52in" or "52\"" in millimetres, the unit
// in any case ("52IN"); nullopt for anything else or a length that is not positive.
std::optional<double> parseLengthMm(const std::string& text);
// "720" or "720x360".
bool parseResolution(const std::string& text, int32_t& x, int32_t& y);
// A number 0..5 or a name such as "CMYK_OrGr".
std::optional<int32_t> parseInkSet(const std::string& text);
// A number or "diffusion", "ordered", "finedither", "clustered", "custom", "multi".
std::optional<int32_t> parseScreenMode(const std::string& text);
// "N", "K4", "K5", "V1", "V2", "V3" or 0..5.
std::optional<int32_t> parseDotStyle(const std::string& text);

}  // namespace riphost
