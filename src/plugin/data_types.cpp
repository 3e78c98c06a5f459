/*
 * Converts numbers to and from text with std::from_chars and std::to_chars, so the process locale
 * has no influence. The parsers strip blanks and one leading plus, then accept a value only when
 * all the remaining text was consumed.
 */
#include "plugin/data_types.h"

#include <charconv>
#include <cmath>

namespace vz {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

template <typename T>
std::optional<T> parseWhole(std::string_view text) {
    text = trimmed(text);
    // from_chars does not accept a leading plus, so it is removed here; a minus is left for it to
    // read.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<int32_t> parseInteger(std::string_view text) { return parseWhole<int32_t>(text); }
std::optional<int64_t> parseInteger64(std::string_view text) { return parseWhole<int64_t>(text); }

std::optional<double> parseDecimal(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // from_chars also reads "inf" and "nan" as valid values, hence the separate finiteness test.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string shortestDecimal(float value) {
    // The shortest form of a float is well under 32 characters.
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace vz
