// System error texts through the thread-safe strerror_r.
#include "platform/system_error_text.h"

#include <cstring>

namespace vz {

namespace {
// GNU strerror_r returns the text; the XSI form fills the buffer.
[[maybe_unused]] const char* pick(const char* text, const char*) { return text; }
[[maybe_unused]] const char* pick(int result, const char* buffer) { return result == 0 ? buffer : ""; }
}  // namespace

std::string systemErrorText(int code) {
    char buffer[256] = {};
    std::string text = pick(::strerror_r(code, buffer, sizeof buffer), buffer);
    if (text.empty()) text = "Unknown error " + std::to_string(code);
    return text;
}

}  // namespace vz
