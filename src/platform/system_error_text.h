// The system's message for an error code (errno values) and for the print
// system's last failure.
#pragma once

#include <string>

namespace vz {

// strerror's text for an errno value.
std::string systemErrorText(int code);

}  // namespace vz
