// Error diffusion in lanes: the level sets as steps, the row's noise per lane,
// the portable pass and the choice of the AVX2 one.
#include "output/lane_diffusion.h"

#include <algorithm>
#include <stdexcept>

#include "output/lane_kernel.h"

namespace vz {

namespace {

// Eight 32-bit lanes in plain C++.
struct PortableLanes {
    int32_t l[kLanes];

    template <class F>
    static PortableLanes each(F f) {
        PortableLanes r;
        for (int i = 0; i < kLanes; ++i) r.l[i] = f(i);
        return r;
    }
    static PortableLanes load(const int32_t* p) {
        return each([&](int i) { return p[i]; });
    }
    static void store(int32_t* p, const PortableLanes& a) {
        for (int i = 0; i < kLanes; ++i) p[i] = a.l[i];
    }
    static PortableLanes set1(int32_t v) {
        return each([&](int) { return v; });
    }
    static PortableLanes add(const PortableLanes& a, const PortableLanes& b) {
        return each([&](int i) { return a.l[i] + b.l[i]; });
    }
    static PortableLanes sub(const PortableLanes& a, const PortableLanes& b) {
        return each([&](int i) { return a.l[i] - b.l[i]; });
    }
    static PortableLanes andv(const PortableLanes& a, const PortableLanes& b) {
        return each([&](int i) { return a.l[i] & b.l[i]; });
    }
    static PortableLanes cmpgt(const PortableLanes& a, const PortableLanes& b) {
        return each([&](int i) { return a.l[i] > b.l[i] ? -1 : 0; });
    }
    static PortableLanes cmpeq(const PortableLanes& a, const PortableLanes& b) {
        return each([&](int i) { return a.l[i] == b.l[i] ? -1 : 0; });
    }
    static PortableLanes max(const PortableLanes& a, const PortableLanes& b) {
        return each([&](int i) { return std::max(a.l[i], b.l[i]); });
    }
    static PortableLanes min(const PortableLanes& a, const PortableLanes& b) {
        return each([&](int i) { return std::min(a.l[i], b.l[i]); });
    }
    template <int n>
    static PortableLanes shl(const PortableLanes& a) {
        // Shifted as unsigned so that a negative or overflowing lane wraps modulo 2^32, which is
        // also what the SIMD shift does.
        return each([&](int i) { return int32_t(uint32_t(a.l[i]) << n); });
    }
    template <int n>
    static PortableLanes sar(const PortableLanes& a) {
        // The sign is kept, so this rounds towards minus infinity: -1 >> 4 is -1, not 0. The pass
        // relies on that and adds 15 first wherever it needs truncation towards zero.
        return each([&](int i) { return a.l[i] >> n; });
    }
    template <int n>
    static PortableLanes shr(const PortableLanes& a) {
        return each([&](int i) { return int32_t(uint32_t(a.l[i]) >> n); });
    }
    // `yes` where the mask lane is all ones, else `no`
    static PortableLanes select(const PortableLanes& mask, const PortableLanes& yes, const PortableLanes& no) {
        // Masks come from cmpgt and cmpeq, so a lane is either -1 or 0 and testing for non-zero
        // agrees with a blend on the sign bit.
        return each([&](int i) { return mask.l[i] != 0 ? yes.l[i] : no.l[i]; });
    }
    static PortableLanes selectNegative(const PortableLanes& x, const PortableLanes& negative,
                                        const PortableLanes& otherwise) {
        return each([&](int i) { return x.l[i] < 0 ? negative.l[i] : otherwise.l[i]; });
    }
    // d[j] lane l = rows[l][at + j], and back
    static void loadDots(uint8_t* const* rows, int32_t at, PortableLanes (&d)[8]) {
        // This transposes: byte j of eight separate rows becomes one vector, so a vector holds the
        // same dot position of every plane.
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < kLanes; ++i) d[j].l[i] = rows[i][at + j];
    }
    static void storeDots(uint8_t* const* rows, int32_t at, const PortableLanes (&c)[8]) {
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < kLanes; ++i) rows[i][at + j] = uint8_t(c[j].l[i]);
    }
};

// The points where (Quant, Code) change; empty with `fits` false when there
// are too many or the values do not fit the lanes' packing.
struct StepForm {
    // First member on purpose: `return {false}` sets it and leaves the steps empty.
    bool fits = true;
    int32_t at[kMaxLaneSteps] = {}, quant[kMaxLaneSteps] = {}, code[kMaxLaneSteps] = {};
    int32_t count = 0;
};

// Walks the 256 values and records each point where Quant or Code differs from the value before,
// with the signed moves. For forDiffusion(2) that gives two steps: at 64 (Quant +127, Code -1) and
// at 192 (Quant +128, Code -1).
StepForm stepForm(const LevelSet& set) {
    StepForm f;
    for (int v = 0; v < 256; ++v) {
        const int32_t q = set.Quant[std::size_t(v)], c = set.Code[std::size_t(v)];
        // Quant and Code later share one 32-bit lane as Quant + 65536 x Code; a negative Quant
        // would borrow from the Code half.
        if (q < 0 || q > 255 || c < 0 || c > 255) return {false};
        if (v == 0) continue;
        const int32_t dq = q - set.Quant[std::size_t(v - 1)], dc = c - set.Code[std::size_t(v - 1)];
        if (dq == 0 && dc == 0) continue;
        if (f.count == kMaxLaneSteps) return {false};
        f.at[f.count] = v;
        f.quant[f.count] = dq;
        f.code[f.count] = dc;
        ++f.count;
    }
    return f;
}

bool laneAvx2Supported() {
#if defined(__x86_64__)
    // Both halves are needed: a processor with AVX2 is no help when laneRowAvx2 was built as the
    // empty stub, which would leave the rows as they were.
    return laneAvx2Built && __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

// Runs the same conversion as the constructor, so a set accepted here is not refused there.
bool LaneDiffusion::takes(const LevelSet& set) { return stepForm(set).fits; }

bool LaneDiffusion::nativeIsAvx2() { return laneAvx2Supported(); }

LaneDiffusion::LaneDiffusion(std::span<const LevelSet* const> sets, const NoiseTable& noise, int32_t width)
    : planes_(int(sets.size())), width_(width), noise_(noise), steps_(std::make_unique<LaneSteps>()),
      rowNoise_(std::make_unique<LaneNoise>()) {
    if (sets.empty() || sets.size() > std::size_t(kLanes)) throw std::invalid_argument("lanes for 1 to 8 planes");
    if (width < 1) throw std::invalid_argument("lanes for rows of no dots");
    LaneSteps& st = *steps_;
    // Starts at 1 because the pass is instantiated for 1 to kMaxLaneSteps steps; a set that never
    // changes then runs one step that does nothing.
    st.count = 1;
    for (int l = 0; l < kLanes; ++l) {
        // a lane without a plane diffuses its spare row with the first lane's set
        const LevelSet* set = sets[std::size_t(l < planes_ ? l : 0)];
        if (set == nullptr) throw std::invalid_argument("lanes without a level set");
        const StepForm f = stepForm(*set);
        if (!f.fits) throw std::invalid_argument("a level set the lanes do not take");
        st.count = std::max(st.count, f.count);
        for (int t = 0; t < kMaxLaneSteps; ++t) {
            const bool real = t < f.count;
            // Compared as v > below, with v clamped to 0..255, so 255 makes a filler step
            // unreachable. For forDiffusion(1) the single step at 128 gives below 127, carry7
            // -1785 and packed 255 - 65536; with packed0 65536, v = 128 sums to 255, that is Quant
            // 255 and Code 0.
            st.below[t][l] = real ? f.at[t] - 1 : 255;
            st.carry7[t][l] = real ? -7 * f.quant[t] : 0;
            st.packed[t][l] = real ? f.quant[t] + 65536 * f.code[t] : 0;
        }
        const int32_t q0 = set->Quant[0];
        st.start7[l] = 7 * q0;
        // The running carry includes 7 x Quant[0], since the steps only subtract moves from there;
        // this removes it again and adds the 8 that rounds the division by 16.
        st.offset[l] = 8 - 7 * q0;
        st.packed0[l] = q0 + 65536 * set->Code[0];
    }
    // Entry e of lane l sits at e * kLanes + l, so one vector load fetches the same entry for all
    // lanes.
    errors_.assign((std::size_t(width) + 8) * kLanes, 0);
    spare_.assign(std::size_t(width) + 8, 255);
}

// Defined here because LaneSteps and LaneNoise are only forward-declared in the header, and
// unique_ptr needs complete types to delete them.
LaneDiffusion::~LaneDiffusion() = default;

// Every check comes before the pass runs, so a throw leaves the rows and error sums unchanged.
void LaneDiffusion::diffuse(std::span<uint8_t* const> rows, std::span<const uint8_t> counters, int32_t direction,
                            KernelPath path) {
    if (rows.size() != std::size_t(planes_) || counters.size() != std::size_t(planes_))
        throw std::invalid_argument("lanes given another number of planes");
    uint8_t* laneRows[kLanes];
    int32_t start[kLanes];
    for (int l = 0; l < kLanes; ++l) {
        laneRows[l] = l < planes_ ? rows[std::size_t(l)] : spare_.data();
        // dot k reads the noise at counter + 1 + k
        start[l] = l < planes_ ? counters[std::size_t(l)] + 1 : 1;
        if (laneRows[l] == nullptr) throw std::invalid_argument("lanes given no row");
    }
    LaneNoise& nz = *rowNoise_;
    // The pass indexes this table by k & 255, so longer rows reuse the 256 entries and shorter
    // ones need only the first width_.
    const int32_t used = std::min(width_, 256);
    for (int32_t m = 0; m < used; ++m)
        for (int l = 0; l < kLanes; ++l) {
            const int32_t n = noise_[std::size_t((start[l] + m) & 255)];
            nz.noise16[m][l] = 16 * n;
            // Clamping value + noise to low..high equals clamping the value to 0..255, adding the
            // noise and clamping again. Noise 2 gives 2..255, noise -2 gives 0..253.
            nz.low[m][l] = std::clamp(n, 0, 255);
            nz.high[m][l] = std::clamp(255 + n, 0, 255);
        }
    const LaneRowArgs args{steps_.get(), rowNoise_.get(), laneRows, errors_.data(), width_};
    if (path == KernelPath::Native && laneAvx2Supported()) laneRowAvx2(args, direction);
    else laneRowFor<PortableLanes>(args, direction);
}

// Replaces one lane's sums and leaves the other lanes alone. Entries past width + 8 are ignored,
// and only lanes with a plane are accepted, not the spare ones.
void LaneDiffusion::loadErrors(int lane, std::span<const int32_t> errorRow) {
    if (lane < 0 || lane >= planes_ || errorRow.size() < std::size_t(width_) + 8)
        throw std::invalid_argument("no such lane or a short error row");
    for (std::size_t e = 0; e < std::size_t(width_) + 8; ++e) errors_[e * kLanes + std::size_t(lane)] = errorRow[e];
}

void LaneDiffusion::storeErrors(int lane, std::span<int32_t> errorRow) const {
    if (lane < 0 || lane >= planes_ || errorRow.size() < std::size_t(width_) + 8)
        throw std::invalid_argument("no such lane or a short error row");
    // Gathers the lane with a stride of kLanes: for lane 2, entry 5 comes from index 42.
    for (std::size_t e = 0; e < std::size_t(width_) + 8; ++e) errorRow[e] = errors_[e * kLanes + std::size_t(lane)];
}

}  // namespace vz
