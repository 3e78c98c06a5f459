// A profile's 256-entry colour tables: the eight ink curves, the eight black blend
// tables, how a table is read from its key, and folding black into C, M, Y with them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vz {

using ByteTable = std::array<uint8_t, 256>;

ByteTable identityTable();
// round(255 * (i / 255)^gamma), limited to 0..255; a gamma that is not a finite
// number gives the identity.
ByteTable powerCurve(double gamma);

enum class TableValue { accepted, wrongCount, notNumeric };
// Reads one key's value, 256 comma-separated integers in the INI dialect's form
// (blanks around an item allowed, decimal or 0x hexadecimal; each item keeps its low
// 8 bits). Exactly 256 integers replace the table;
// any other item count leaves it as it was; an item that is not an integer makes
// the whole table the identity.
TableValue readTableValue(std::string_view value, ByteTable& table);

// Where the tables come from: the value of a key in a section, or nothing when the
// key is absent. Section and key names are given as the profile spells them; the
// source compares them without regard to case.
using ProfileValues = std::function<std::optional<std::string>(std::string_view section, std::string_view key)>;

class IniFile;
// The values of a profile held as an INI file; `profile` must outlive the result.
ProfileValues valuesOf(const IniFile& profile);

// The per-ink curves, indexed by an ink value on the inverted scale (255 = no ink).
struct InkCurves {
    enum Ink { black, cyan, magenta, yellow, orange, green, red, blue };
    static constexpr const char* kSection = "Curves";
    static constexpr std::array<const char*, 8> kKeys = {"Black", "Cyan",   "Magenta", "Yellow",
                                                         "Orange", "Green", "Red",     "Blue"};

    std::array<ByteTable, 8> curves = {identityTable(), identityTable(), identityTable(), identityTable(),
                                       identityTable(), identityTable(), identityTable(), identityTable()};

    // curveGamma 0: identity curves overridden by the profile's Curves section;
    // otherwise every curve is the power curve and the section is not read.
    static InkCurves read(const ProfileValues& values, double curveGamma);

    // ApplyInkCurves: each value becomes its ink's curve entry. A value outside
    // 0..255 is first limited to that range.
    void apply(int32_t& C, int32_t& M, int32_t& Y, int32_t& K, int32_t& orange, int32_t& green, int32_t& red,
               int32_t& blue) const;
};

// Ink value <-> linear coverage tables for black, cyan, magenta and yellow, indexed
// on the inverted scale (255 = no ink). Defaults are the identity.
struct BlackBlendTables {
    enum Table { KR_TO_L, L_TO_KR, CR_TO_L, L_TO_CR, MR_TO_L, L_TO_MR, YR_TO_L, L_TO_YR };
    static constexpr const char* kSection = "Black Generation";
    static constexpr std::array<const char*, 8> kKeys = {"KR_TO_L", "L_TO_KR", "CR_TO_L", "L_TO_CR",
                                                         "MR_TO_L", "L_TO_MR", "YR_TO_L", "L_TO_YR"};

    std::array<ByteTable, 8> tables = {identityTable(), identityTable(), identityTable(), identityTable(),
                                       identityTable(), identityTable(), identityTable(), identityTable()};

    static BlackBlendTables read(const ProfileValues& values);
};

// Folds the black amount K into C, M and Y as the union of coverages (a + b - ab/255)
// and leaves in K the black the tables keep when all of it has moved (0 with
// identity tables). Amounts on the 0 = no ink scale. Without tables (nullptr) nothing
// changes; an amount outside 0..255 sets all four to 0.
void BlendBlackIntoCmy(const BlackBlendTables* tables, int32_t& C, int32_t& M, int32_t& Y, int32_t& K);

}  // namespace vz
