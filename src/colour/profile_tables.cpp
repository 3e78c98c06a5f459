// Profile colour tables: reading 256-entry keys, ink curves, black blending.
#include "colour/profile_tables.h"

#include <algorithm>
#include <cmath>

#include "platform/ini_file.h"

namespace vz {

ByteTable identityTable() {
    ByteTable table;
    for (int i = 0; i < 256; ++i) table[size_t(i)] = uint8_t(i);
    return table;
}

ByteTable powerCurve(double gamma) {
    if (!std::isfinite(gamma)) return identityTable();
    ByteTable table;
    for (int i = 0; i < 256; ++i) {
        // A negative gamma sends 0 to infinity; the limit keeps every entry a byte.
        const double value = std::round(255.0 * std::pow(i / 255.0, gamma));
        table[size_t(i)] = uint8_t(value >= 255 ? 255 : value > 0 ? value : 0);
    }
    return table;
}

TableValue readTableValue(std::string_view value, ByteTable& table) {
    size_t items = 1;
    for (char c : value) items += c == ',';
    if (items != 256) return TableValue::wrongCount;
    ByteTable read;
    size_t start = 0;
    for (size_t i = 0; i < 256; ++i) {
        const size_t end = std::min(value.find(',', start), value.size());
        const std::optional<int32_t> entry = parseIniInteger(value.substr(start, end - start));
        if (!entry) {
            table = identityTable();
            return TableValue::notNumeric;
        }
        read[i] = uint8_t(uint32_t(*entry));  // the low 8 bits
        start = end + 1;
    }
    table = read;
    return TableValue::accepted;
}

namespace {

template <size_t n>
void readKeys(const ProfileValues& values, const char* section, const std::array<const char*, n>& keys,
              std::array<ByteTable, n>& tables) {
    if (!values) return;
    for (size_t i = 0; i < n; ++i) {
        if (const std::optional<std::string> value = values(section, keys[i])) readTableValue(*value, tables[i]);
    }
}

inline uint8_t curveEntry(const ByteTable& curve, int32_t value) {
    return curve[size_t(value < 0 ? 0 : value > 255 ? 255 : value)];
}

}  // namespace

ProfileValues valuesOf(const IniFile& profile) {
    return [&profile](std::string_view section, std::string_view key) -> std::optional<std::string> {
        if (const auto value = profile.value(section, key)) return std::string(*value);
        return std::nullopt;
    };
}

InkCurves InkCurves::read(const ProfileValues& values, double curveGamma) {
    InkCurves result;
    if (curveGamma != 0) {
        result.curves.fill(powerCurve(curveGamma));
        return result;
    }
    readKeys(values, kSection, kKeys, result.curves);
    return result;
}

void InkCurves::apply(int32_t& C, int32_t& M, int32_t& Y, int32_t& K, int32_t& orange, int32_t& green,
                      int32_t& red, int32_t& blue) const {
    C = curveEntry(curves[cyan], C);
    M = curveEntry(curves[magenta], M);
    Y = curveEntry(curves[yellow], Y);
    K = curveEntry(curves[black], K);
    orange = curveEntry(curves[InkCurves::orange], orange);
    green = curveEntry(curves[InkCurves::green], green);
    red = curveEntry(curves[InkCurves::red], red);
    blue = curveEntry(curves[InkCurves::blue], blue);
}

BlackBlendTables BlackBlendTables::read(const ProfileValues& values) {
    BlackBlendTables result;
    readKeys(values, kSection, kKeys, result.tables);
    return result;
}

void BlendBlackIntoCmy(const BlackBlendTables* tables, int32_t& C, int32_t& M, int32_t& Y, int32_t& K) {
    if (tables == nullptr) return;
    auto inRange = [](int32_t v) { return v >= 0 && v <= 255; };
    if (!inRange(C) || !inRange(M) || !inRange(Y) || !inRange(K)) {
        // The amounts index the tables; one out of range is the arithmetic fault whose
        // documented result is no ink at all.
        C = M = Y = K = 0;
        return;
    }
    using T = BlackBlendTables;
    const auto& t = tables->tables;
    // To linear coverage (0 = none); the tables work on the inverted scale.
    auto toLinear = [&](T::Table table, int32_t ink) { return 255 - int32_t(t[table][size_t(255 - ink)]); };
    auto fromLinear = [&](T::Table table, int32_t coverage) { return 255 - int32_t(t[table][size_t(255 - coverage)]); };
    const int32_t c = toLinear(T::CR_TO_L, C), m = toLinear(T::MR_TO_L, M), y = toLinear(T::YR_TO_L, Y);
    const int32_t k = toLinear(T::KR_TO_L, K);
    // round(c * (1 - k/255)) + k in integers; c * (255 - k) / 255 never ends in exactly
    // one half, so the rounding has no ties to settle. The result stays within 0..255.
    auto unite = [k](int32_t a) { return (2 * a * (255 - k) + 255) / 510 + k; };
    C = fromLinear(T::L_TO_CR, unite(c));
    M = fromLinear(T::L_TO_MR, unite(m));
    Y = fromLinear(T::L_TO_YR, unite(y));
    K = 255 - int32_t(t[T::L_TO_KR][255]);
}

}  // namespace vz
