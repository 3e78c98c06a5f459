// Plane configuration, row halftoning and light-ink splitting of the generic engine.
#include "output/print_engine_generic.h"

#include <stdexcept>

namespace vz {

namespace {

constexpr int32_t A = kPlaneLevelSetA;
constexpr int32_t B = kPlaneLevelSetB;
constexpr int32_t S = kPlaneSplitOnly;

// Plane flags per ink set: K, C, M, Y, then the extra inks.
constexpr int32_t kPlaneFlags[6][kMaxPlanes] = {
    {A, A, A, A, 0, 0, 0, 0},  // CMYK
    {A, A, A, A, A, A, 0, 0},  // CMYK_OrGr
    {A, B, B, A, S, S, 0, 0},  // CMYK_LCLM
    {A, B, B, A, A, A, S, S},  // CMYK_OrGr_LCLM
    {A, B, B, A, S, S, S, S},  // CMYK_LCLM_MCMM
    {A, A, A, A, A, A, A, A},  // CMYK_OrGrRB
};

int32_t lightInkFactor(int32_t inkSet) {
    switch (inkSet) {
        case 2:
        case 3: return 2;
        case 4: return 3;
        default: return 1;
    }
}

}  // namespace

void TPrintEngine_Generic::Create() {
    TPrintEngine::Create();
    InkSet = 0;
    PlaneCount = 4;
    DotStyle = 0;
    UnreadField = 4;
    BitsPerDot = 1;
    ResolutionX = 720;
    ResolutionY = 720;
    PrintWidth = 0;
    PrintHeight = 0;
    SetInkSet(0);
}

void TPrintEngine_Generic::SetInkSet(int32_t inkSet) {
    InkSet = inkSet;
    switch (inkSet) {
        case 0: PlaneCount = 4; break;
        case 1:
        case 2: PlaneCount = 6; break;
        case 3:
        case 4:
        case 5: PlaneCount = 8; break;
        default: break;
    }
}

void TPrintEngine_Generic::ConfigurePlanes() {
    const int32_t a = BitsPerDot == 2 ? 3 : 1;
    tables().BuildLevelTables(ScreenMode != 0, a, a * lightInkFactor(InkSet));
    if (!Row) return;
    const bool known = InkSet >= 0 && InkSet <= 5;
    for (int i = 0; i < kMaxPlanes; ++i) {
        const int32_t flags = known && i < Row->PlaneCount ? kPlaneFlags[InkSet][i] : 0;
        Row->PlaneFlags[std::size_t(i)] = flags | BitsPerDot;
    }
}

void TPrintEngine_Generic::halftonePlane(RowRecord& row, int plane) {
    ScreenWalker& s = row.Screen[std::size_t(plane)];
    // the origins wrap as the 16.16 walker does
    s.OriginU = int32_t(uint32_t(s.OriginU) + uint32_t(s.Sin));
    s.OriginV = int32_t(uint32_t(s.OriginV) + uint32_t(s.Cos));
    tables().U0 = uint32_t(s.OriginU);
    tables().V0 = uint32_t(s.OriginV);
    halftoner(tables(), row.plane(plane), row.errorRow(plane), row.Width, s.Sin, s.Cos, row.Direction);
}

void TPrintEngine_Generic::PrintRow(RowRecord& row) {
    const int planes = std::min(row.PlaneCount, kMaxPlanes);
    tables().useLevelSetA();
    for (int i = 0; i < planes; ++i) {
        if (!(row.PlaneFlags[std::size_t(i)] & kPlaneLevelSetA)) continue;
        if (ScreenMode == 5) tables().usePlaneScreen(i);
        halftonePlane(row, i);
    }
    // the planes of set B keep the matrix that is current now
    tables().useLevelSetB();
    for (int i = 0; i < planes; ++i)
        if (row.PlaneFlags[std::size_t(i)] & kPlaneLevelSetB) halftonePlane(row, i);

    const int32_t last = row.Width - 1;
    auto p = [&](int i) { return i < planes ? row.plane(i) : nullptr; };
    auto splitTwo = [&](int dark, int light) {
        if (p(dark) && p(light)) SplitTwo(p(dark), p(light), last, BitsPerDot);
    };
    switch (InkSet) {
        case 2:
            splitTwo(1, 4);
            splitTwo(2, 5);
            break;
        case 3:
            splitTwo(1, 6);
            splitTwo(2, 7);
            break;
        case 4:
            if (p(1) && p(4) && p(6)) SplitThree(p(1), p(4), p(6), BitsPerDot, last);
            if (p(2) && p(5) && p(7)) SplitThree(p(2), p(5), p(7), BitsPerDot, last);
            break;
        default: break;
    }
}

}  // namespace vz
