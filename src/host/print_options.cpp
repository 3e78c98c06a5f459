/*
 * Turns the words of a print command into numbers, answering nullopt or false instead of throwing
 * when a word does not fit. The two helpers number and whole accept a text only when it is
 * consumed to its last character; the parsers build on them and add units, ranges and names.
 */
#include "host/print_options.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

namespace riphost {

namespace {

std::optional<double> number(std::string_view text) {
    double v = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also reads "inf" and "nan", so the result has to be checked for being finite.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int32_t> whole(std::string_view text) {
    int32_t v = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

template <std::size_t N>
std::optional<int32_t> byName(const std::string& text, const std::array<const char*, N>& names) {
    for (std::size_t i = 0; i < N; ++i)
        if (text == names[i]) return int32_t(i);
    // A position is accepted in place of a name: in a list of six, "1" gives 1 and "6" gives
    // nullopt. Names must match in case.
    if (auto v = whole(text); v && *v >= 0 && *v < int32_t(N)) return v;
    return std::nullopt;
}

}  // namespace

std::optional<double> parseLengthMm(const std::string& text) {
    struct Unit {
        std::string_view suffix;
        double mm;
    };
    constexpr Unit units[] = {{"mm", 1}, {"cm", 10}, {"in", 25.4}, {"\"", 25.4}, {"m", 1000}, {"", 1}};
    std::string lower = text;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const Unit& u : units) {
        if (lower.size() < u.suffix.size() || lower.compare(lower.size() - u.suffix.size(), u.suffix.size(), u.suffix) != 0)
            continue;
        // A suffix that leaves no plain number passes on to the next unit. "1.32m" fits only "m"
        // and the empty suffix; "m" leaves 1.32, times 1000 is 1320 mm. "52 in" leaves "52 " with
        // a space, which number refuses.
        std::optional<double> v = number(std::string_view(text).substr(0, text.size() - u.suffix.size()));
        if (!v) continue;
        if (*v <= 0) return std::nullopt;
        return *v * u.mm;
    }
    return std::nullopt;
}

bool parseResolution(const std::string& text, int32_t& x, int32_t& y) {
    std::size_t cross = text.find('x');
    std::optional<int32_t> a = whole(std::string_view(text).substr(0, cross));
    // Without an 'x' the one number serves both axes, so "720" is 720 by 720. "720x" has an empty
    // second part and is refused, with x and y left untouched.
    std::optional<int32_t> b = cross == std::string::npos ? a : whole(std::string_view(text).substr(cross + 1));
    if (!a || !b || *a <= 0 || *b <= 0 || *a > 10000 || *b > 10000) return false;
    x = *a;
    y = *b;
    return true;
}

std::optional<int32_t> parseInkSet(const std::string& text) {
    return byName(text, std::array{"CMYK", "CMYK_OrGr", "CMYK_LCLM", "CMYK_OrGr_LCLM", "CMYK_LCLM_MCMM", "CMYK_OrGrRB"});
}

std::optional<int32_t> parseScreenMode(const std::string& text) {
    if (auto v = byName(text, std::array{"diffusion", "ordered", "finedither", "clustered", "custom", "multi"})) return v;
    // A whole number beyond the named modes passes through unchanged, so "7" gives 7.
    return whole(text);
}

std::optional<int32_t> parseDotStyle(const std::string& text) {
    return byName(text, std::array{"N", "K4", "K5", "V1", "V2", "V3"});
}

}  // namespace riphost
