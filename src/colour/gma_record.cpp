/*
 * Converts the adjustment record between its members and a fixed 1552-byte block, and supplies the
 * reset values. Decoding and encoding use the same offset constants, so a layout change made there
 * reaches both directions, and compile-time checks tie the offsets together. A new record starts
 * from the reset; decoding begins with such a record and then overwrites its members from the
 * bytes.
 */
#include "colour/gma_record.h"

#include <cstring>
#include <numbers>

#include "platform/byte_io.h"
#include "platform/short_string.h"

namespace vz {

namespace {

constexpr int kDesc = 0, kDescField = 41, kIntent = 44, kMethod = 48, kGlobal = 56, kHues = 104, kDisabled = 1544;
constexpr int kHueAngle = 0, kHueColour = 8, kHueName = 12, kHueNameField = 21, kHueParams = 40;
// Six doubles from byte 56 end at 104, twelve entries of 120 bytes end at 1544, and the disabled
// byte with seven filler bytes completes 1552.
static_assert(kGlobal + 6 * 8 == kHues);
static_assert(kHues + 12 * GmaHueEntry::kSize == kDisabled);
static_assert(kDisabled + 8 == GmaRecord::kSize);
static_assert(kHueParams + 10 * 8 == GmaHueEntry::kSize);
static_assert(kDesc + kDescField <= kIntent && kHueName + kHueNameField <= kHueParams);

struct HueReset {
    const char* name;
    double degrees;
    int32_t colour;
};
// Angles are in degrees and must stay ascending, since the hue interpolation gives 0 for angles
// out of order.
constexpr HueReset kHueReset[12] = {
    {"Maroon", 6.97, 0x8000FF},  {"Red", 27.1, 0x0000FF},     {"Orange", 47.78, 0x0080FF},
    {"Yellow", 102.64, 0x00FFFF}, {"Lime", 136.7, 0x00FF80},   {"Green", 147.19, 0x00FF00},
    {"Jade", 160.76, 0x80FF00},   {"Cyan", 197.87, 0xFFFF00},  {"Aqua", 244.56, 0xFF8000},
    {"Blue", 263.37, 0xFF0000},   {"Purple", 295.47, 0xFF0080}, {"Magenta", 336.81, 0xFF00FF},
};

}  // namespace

GmaRecord::GmaRecord() { reset(); }

void GmaRecord::reset() {
    desc = "UNTITLED";
    intent = 0;
    method = 0;
    global[1] = 0.85;
    global[2] = 0.44;
    global[3] = 0.5;
    global[4] = 0.5;
    global[5] = 0.38;
    for (int i = 0; i < 12; ++i) {
        hues[i].angle = kHueReset[i].degrees * std::numbers::pi / 180.0;
        hues[i].colour = kHueReset[i].colour;
        hues[i].name = kHueReset[i].name;
        hues[i].params.fill(0.0);
    }
}

GmaRecord GmaRecord::decode(const uint8_t* b) {
    GmaRecord r;
    r.desc = readShortString(b + kDesc, kDescField);
    r.intent = readI32(b + kIntent);
    r.method = readI32(b + kMethod);
    for (int i = 0; i < 6; ++i) r.global[i] = readF64(b + kGlobal + 8 * i);
    for (int h = 0; h < 12; ++h) {
        // Entry 2, for example, starts at 104 + 2 * 120 = 344 and its parameters at 384.
        const uint8_t* e = b + kHues + h * GmaHueEntry::kSize;
        GmaHueEntry& entry = r.hues[h];
        entry.angle = readF64(e + kHueAngle);
        entry.colour = readI32(e + kHueColour);
        entry.name = readShortString(e + kHueName, kHueNameField);
        for (int j = 0; j < 10; ++j) entry.params[j] = readF64(e + kHueParams + 8 * j);
    }
    // Any nonzero byte counts as disabled, but encoding writes 1, so a 2 here does not survive a
    // round trip.
    r.disabled = b[kDisabled] != 0;
    return r;
}

void GmaRecord::encode(uint8_t* b) const {
    // Must come before the fields: it clears the gaps between them, such as bytes 52 to 55, which
    // would otherwise keep the buffer's old contents.
    std::memset(b, 0, kSize);
    writeShortString(b + kDesc, kDescField, desc);
    writeI32(b + kIntent, intent);
    writeI32(b + kMethod, method);
    for (int i = 0; i < 6; ++i) writeF64(b + kGlobal + 8 * i, global[i]);
    for (int h = 0; h < 12; ++h) {
        uint8_t* e = b + kHues + h * GmaHueEntry::kSize;
        const GmaHueEntry& entry = hues[h];
        writeF64(e + kHueAngle, entry.angle);
        writeI32(e + kHueColour, entry.colour);
        writeShortString(e + kHueName, kHueNameField, entry.name);
        for (int j = 0; j < 10; ++j) writeF64(e + kHueParams + 8 * j, entry.params[j]);
    }
    b[kDisabled] = disabled ? 1 : 0;
}

}  // namespace vz
