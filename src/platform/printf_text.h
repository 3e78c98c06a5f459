// Text made with a printf pattern, as the driver's messages, reports and
// printed labels are written; never cut short.
#pragma once

#include <cstdio>
#include <string>

namespace vz {

template <typename... Args>
std::string format(const char* pattern, Args... args) {
    const int length = std::snprintf(nullptr, 0, pattern, args...);
    if (length <= 0) return std::string();
    std::string text(std::size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, args...);
    text.resize(std::size_t(length));
    return text;
}

}  // namespace vz
