// Benchmarks name pairs of measurements taken in the same run (ours and a plain
// reference or a peer); the shared main prints each pair's ratio of medians at
// the end, so figures read as ratios on a noisy shared machine.
#pragma once

namespace vz::bench {

// `name` and `peer` are benchmark function names run with repetitions; the line
// printed is "name / peer: the median time per item is R times the peer's".
int registerRatio(const char* name, const char* peer);

}  // namespace vz::bench

#define VZ_BENCH_CAT2(a, b) a##b
#define VZ_BENCH_CAT(a, b) VZ_BENCH_CAT2(a, b)
#define VZ_BENCH_RATIO(name, peer) \
    static const int VZ_BENCH_CAT(vzBenchRatio, __COUNTER__) = ::vz::bench::registerRatio(#name, #peer)
