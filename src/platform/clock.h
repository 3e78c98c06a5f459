// The tick counter: milliseconds since an arbitrary start, wrapping at 2^32 like
// the system tick count the status records carry.
#pragma once

#include <cstdint>

namespace vz {

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t tickCount() = 0;
};

class SteadyClock final : public Clock {
public:
    uint32_t tickCount() override;
};

}  // namespace vz
