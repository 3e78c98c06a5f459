// Plane configuration, row halftoning and light-ink splitting of the generic engine.
#include "output/print_engine_generic.h"

#include <stdexcept>

namespace vz {

namespace {

// Turns rows of ink levels into dots for up to eight planes and shares the dots of dark cyan and
// magenta with their light inks. The ink set and dot depth decide the level tables and the flags
// of each plane, which ConfigurePlanes writes into the current row; PrintRow then reads those
// flags to choose planes. ConfigurePlanes therefore has to follow AllocateRow and any change of
// ink set or depth. Error diffusion can spread planes over threads, while screening runs them one
// by one through the shared tables.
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

// Ratio of set B's top level to set A's: one light companion gives 2, two give 3. With two bits
// per dot and ink set 4, ConfigurePlanes asks for 3 levels in A and 3 x 3 = 9 in B.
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
    // Last, because the call is virtual: a derived SetInkSet may read DotStyle and replace
    // BitsPerDot, so both need their defaults first.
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
    // The level tables are rebuilt even without a row; only the plane flags need one.
    if (!Row) return;
    const bool known = InkSet >= 0 && InkSet <= 5;
    for (int i = 0; i < kMaxPlanes; ++i) {
        // The range check guards the table index, since SetInkSet stores unknown values too.
        const int32_t flags = known && i < Row->PlaneCount ? kPlaneFlags[InkSet][i] : 0;
        Row->PlaneFlags[std::size_t(i)] = flags | BitsPerDot;
    }
}

void TPrintEngine_Generic::halftonePlane(RowRecord& row, int plane) {
    // Each row moves the origin by one step across the row direction: at angle 0 V grows by 65536,
    // one whole unit, and U stays put.
    ScreenWalker& s = row.Screen[std::size_t(plane)];
    // the origins wrap as the 16.16 walker does
    s.OriginU = int32_t(uint32_t(s.OriginU) + uint32_t(s.Sin));
    s.OriginV = int32_t(uint32_t(s.OriginV) + uint32_t(s.Cos));
    // The kernel gets its start position through the shared tables, so U0 and V0 must be set
    // before the call, and two planes cannot run through here at once.
    tables().U0 = uint32_t(s.OriginU);
    tables().V0 = uint32_t(s.OriginV);
    halftoner(tables(), row.plane(plane), row.errorRow(plane), row.Width, s.Sin, s.Cos, row.Direction);
}

// Everything that touches the shared tables or the random generator happens first, on the calling
// thread; the workers then handle one plane each. The output thus does not depend on how the
// threads are scheduled.
void TPrintEngine_Generic::diffusePlanesTogether(RowRecord& row, int planes) {
    struct Work {
        const LevelSet* set;
        uint8_t counter;
        int plane;
    };
    struct Row {
        RowRecord* row;
        const std::array<int32_t, 256>* noise;
        std::array<Work, kMaxPlanes> works;
        int count = 0;
    } job{&row, &tables().noise(), {}, 0};
    // The single-threaded order: set A planes, then set B planes, each moving its
    // walker origins and drawing its counter as the kernel would.
    for (int32_t flag : {kPlaneLevelSetA, kPlaneLevelSetB}) {
        if (flag == kPlaneLevelSetA) tables().useLevelSetA();
        else tables().useLevelSetB();
        for (int i = 0; i < planes; ++i) {
            if (!(row.PlaneFlags[std::size_t(i)] & flag)) continue;
            ScreenWalker& s = row.Screen[std::size_t(i)];
            s.OriginU = int32_t(uint32_t(s.OriginU) + uint32_t(s.Sin));
            s.OriginV = int32_t(uint32_t(s.OriginV) + uint32_t(s.Cos));
            tables().U0 = uint32_t(s.OriginU);
            tables().V0 = uint32_t(s.OriginV);
            // The origin has already moved, but a plane without buffers takes no random number, so
            // the draws of later planes are not shifted.
            if (row.plane(i) == nullptr || row.errorRow(i) == nullptr) continue;
            // The level set is captured per plane because the selected set changes before the
            // workers start.
            job.works[std::size_t(job.count++)] = {&tables().current(), uint8_t(tables().random().random(256)), i};
        }
    }
    // Created on the first diffused row, sized by its plane count, and reused for later rows.
    if (!workers_) workers_ = std::make_unique<PlaneWorkers>(PlaneWorkers::helpersFor(job.count));
    // The callback captures nothing and reaches its data through the context pointer. job lives on
    // this stack frame, so run must not return before the last plane is done.
    workers_->run(job.count, [](void* context, int index) {
        Row& j = *static_cast<Row*>(context);
        const Work& w = j.works[std::size_t(index)];
        errorDiffusionRow(*w.set, *j.noise, w.counter, j.row->plane(w.plane), j.row->errorRow(w.plane),
                          j.row->Width, j.row->Direction);
    }, &job);
}

void TPrintEngine_Generic::PrintRow(RowRecord& row) {
    const int planes = std::min(row.PlaneCount, kMaxPlanes);
    // Mode 5 selects a matrix per plane through the shared tables, so it stays on the serial path.
    if (halftoner == errorDiffusionKernel && ScreenMode != 5) {
        diffusePlanesTogether(row, planes);
        splitLightInks(row, planes);
        return;
    }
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
    splitLightInks(row, planes);
}

void TPrintEngine_Generic::splitLightInks(RowRecord& row, int planes) {
    // Index of the last dot, not a count. SplitTwo takes it before BitsPerDot and SplitThree after
    // it; both are plain integers, so a swap would compile.
    const int32_t last = row.Width - 1;
    // Gives null for a plane the row does not have, which makes the splits below skip it.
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
            // Cyan in plane 1 is shared with planes 4 and 6, magenta in plane 2 with 5 and 7.
            if (p(1) && p(4) && p(6)) SplitThree(p(1), p(4), p(6), BitsPerDot, last);
            if (p(2) && p(5) && p(7)) SplitThree(p(2), p(5), p(7), BitsPerDot, last);
            break;
        default: break;
    }
}

}  // namespace vz
