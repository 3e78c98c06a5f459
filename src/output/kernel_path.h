// Which form of the kernels runs: the x86-64 assembly and SSE2 paths, or the
// portable C++ that every machine builds. Both give the same dots and bytes.
#pragma once

namespace vz {

// Native: the x86-64 paths where a kernel has them (the portable form on other
// machines); Portable: plain C++ everywhere.
enum class KernelPath { Native, Portable };

}  // namespace vz
