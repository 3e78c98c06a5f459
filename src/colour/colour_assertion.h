// The colour engine's "Assertion failure": raised where a computation meets a
// case it cannot handle; the caller turns it into its documented result.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/error.h"

namespace vz {

// what() is always the message the user sees, "Assertion failure"; detail()
// says which case it was, for tests and debugging.
class ColourAssertion : public vz::Error {
public:
    explicit ColourAssertion(std::string detail = {})
        : vz::Error(vz::ErrorKind::Internal, "Assertion failure"), detail_(std::move(detail)) {}
    const std::string& detail() const noexcept { return detail_; }

private:
    std::string detail_;
};

}  // namespace vz
