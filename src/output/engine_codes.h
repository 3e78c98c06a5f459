// The codes the settings block and the host use for the print engine's choices:
// ink sets, dot styles and screen modes, with what each means for the planes.
#pragma once

#include <cstdint>

namespace vz {

inline constexpr int kMaxPlanes = 8;

// Planes in the device's order: K, C, M, Y, then the extra inks of the set.
enum class InkSet : int32_t {
    Cmyk = 0,
    CmykOrGr = 1,
    CmykLcLm = 2,      // light cyan and light magenta split from C and M
    CmykOrGrLcLm = 3,
    CmykLcLmMcMm = 4,  // light and middle cyan and magenta
    CmykOrGrRb = 5,
};
inline constexpr int32_t kInkSetCount = 6;

// Dot styles 3..5 (the variable dots) print two bits per dot, the others one.
enum class DotStyle : int32_t { N = 0, K4 = 1, K5 = 2, V1 = 3, V2 = 4, V3 = 5 };

// Screen modes; a number not named here screens with "FINEDITHER" like FineDither.
enum class ScreenMode : int32_t {
    Diffusion = 0,   // error diffusion, no screen
    Ordered = 1,     // the 16 x 16 ordered matrix
    FineDither = 2,  // the built-in "FINEDITHER"
    Clustered = 3,   // the built-in "FINEDITHER2"
    Custom = 4,      // the custom screen file of the data folder
    Multi = 5,       // one screen file per plane
    Keep = 11,       // the screens of the job before
};

// How a plane of an ink set is made.
enum class PlaneRole {
    Unused,      // beyond the ink set's planes
    LevelSetA,   // halftoned with the dark-ink levels
    LevelSetB,   // halftoned with more levels, then split into its light inks
    SplitOnly,   // filled by splitting its dark partner
};

constexpr bool isKnownInkSet(InkSet set) { return int32_t(set) >= 0 && int32_t(set) < kInkSetCount; }

// 4, 6 or 8; 0 for an ink set outside the known ones.
constexpr int32_t planeCount(InkSet set) {
    switch (set) {
        case InkSet::Cmyk: return 4;
        case InkSet::CmykOrGr:
        case InkSet::CmykLcLm: return 6;
        case InkSet::CmykOrGrLcLm:
        case InkSet::CmykLcLmMcMm:
        case InkSet::CmykOrGrRb: return 8;
    }
    return 0;
}

constexpr int32_t bitsPerDot(DotStyle style) {
    return int32_t(style) >= int32_t(DotStyle::V1) && int32_t(style) <= int32_t(DotStyle::V3) ? 2 : 1;
}

// Levels of set B per level of set A: the light inks a dark ink splits into, plus one.
constexpr int32_t lightInkFactor(InkSet set) {
    switch (set) {
        case InkSet::CmykLcLm:
        case InkSet::CmykOrGrLcLm: return 2;
        case InkSet::CmykLcLmMcMm: return 3;
        default: return 1;
    }
}

constexpr PlaneRole planeRole(InkSet set, int plane) {
    constexpr PlaneRole A = PlaneRole::LevelSetA, B = PlaneRole::LevelSetB, S = PlaneRole::SplitOnly,
                        U = PlaneRole::Unused;
    constexpr PlaneRole roles[kInkSetCount][kMaxPlanes] = {
        {A, A, A, A, U, U, U, U},  // CMYK
        {A, A, A, A, A, A, U, U},  // CMYK_OrGr
        {A, B, B, A, S, S, U, U},  // CMYK_LCLM
        {A, B, B, A, A, A, S, S},  // CMYK_OrGr_LCLM
        {A, B, B, A, S, S, S, S},  // CMYK_LCLM_MCMM
        {A, A, A, A, A, A, A, A},  // CMYK_OrGrRB
    };
    if (!isKnownInkSet(set) || plane < 0 || plane >= kMaxPlanes) return U;
    return roles[int32_t(set)][plane];
}

}  // namespace vz
