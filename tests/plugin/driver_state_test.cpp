/*
 * Pins the byte layout of the DriverState settings block and the rules its setters keep. Defaults
 * are read back at fixed offsets, so a moved field fails here even when its setter and getter
 * still agree. The later tests go through the setters and getters instead.
 */
#include "plugin/driver_state.h"

#include <cstring>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/byte_io.h"

namespace vz {
namespace {

DriverState defaults() {
    DriverState s;
    BlackGenerationSettings bg;
    bg.reset();
    s.setDefaults(bg, GmaRecord());
    return s;
}

TEST(DriverState, DefaultsLandAtTheirOffsets) {
    DriverState s = defaults();
    const auto& b = s.bytes();
    EXPECT_EQ(readI32(&b[0]), 2240);
    // Strings are stored as a length byte followed by the characters: 9 here, 8 for the name at
    // 328.
    EXPECT_EQ(b[4], 9);
    EXPECT_EQ(std::memcmp(&b[5], "Vezezu_DO", 9), 0);
    EXPECT_EQ(b[25], 1);   // roll media
    EXPECT_EQ(b[26], 0);   // wide carriage
    EXPECT_EQ(b[27], 0);   // no profile
    // Black generation: the engine's reset values with its starting ink limit.
    EXPECT_EQ(readF64(&b[288]), 0.0);
    EXPECT_EQ(readF64(&b[296]), 0.0);
    EXPECT_EQ(readF64(&b[304]), 1.0);
    EXPECT_EQ(readF64(&b[312]), 1.0);
    EXPECT_EQ(readI32(&b[320]), 1020);
    EXPECT_EQ(readI32(&b[324]), 1);
    // Gamut mapping: the reset record.
    EXPECT_EQ(b[328], 8);
    EXPECT_EQ(std::memcmp(&b[329], "UNTITLED", 8), 0);
    // Offsets count from the record's start at 328. Twelve hue entries of 120 bytes from 104 end
    // at 328 + 104 + 1440 = 1872, where the disabled byte follows.
    EXPECT_EQ(readF64(&b[328 + 56 + 8]), 0.85);
    EXPECT_EQ(readF64(&b[328 + 56 + 40]), 0.38);
    EXPECT_NEAR(readF64(&b[328 + 104 + 11 * 120]), 336.81 * std::numbers::pi / 180, 1e-12);
    // Red is in the low byte, so 0xFFFF00 is red 0, green 255, blue 255.
    EXPECT_EQ(readI32(&b[328 + 104 + 7 * 120 + 8]), 0xFFFF00);
    EXPECT_EQ(b[328 + 104 + 7 * 120 + 12], 4);  // "Cyan"
    EXPECT_EQ(b[1872], 0);  // Disabled
    EXPECT_EQ(readI32(&b[1880]), 0);
    EXPECT_EQ(readI32(&b[1884]), 5);
    EXPECT_EQ(readI32(&b[1952]), 720);
    EXPECT_EQ(readI32(&b[1956]), 720);
    EXPECT_EQ(readI32(&b[1960]), 0);
    EXPECT_EQ(readI32(&b[1964]), 0);
    EXPECT_EQ(readI32(&b[1968]), 4);
    EXPECT_EQ(readI32(&b[1972]), -1);
    EXPECT_EQ(b[1976], 0);
    EXPECT_EQ(readF32(&b[2232]), 1320.0f);
    EXPECT_EQ(readF32(&b[2236]), 0.0f);
}

TEST(DriverState, DefaultsKeepTheScreenAnglesAndFieldsRoundTrip) {
    DriverState s;
    std::array<double, 8> angles{15, 45, 75, 0, 30, 60, 90, 7.5};
    // Set before setDefaults, which must leave the angles alone while it fills the other fields.
    s.setScreenAngles(angles);
    BlackGenerationSettings bg;
    s.setDefaults(bg, GmaRecord());
    EXPECT_EQ(s.screenAngles(), angles);

    GmaRecord gma;
    gma.desc = "Vivid";
    gma.intent = 2;
    gma.method = 1;
    gma.hues[3].params[9] = -0.25;
    gma.disabled = true;
    s.setGma(gma);
    EXPECT_EQ(s.gma(), gma);
    EXPECT_EQ(s.bytes()[1872], 1);

    std::string longName(300, 'p');
    s.setProfileName(longName);
    // A longer name is cut without an error: 300 characters in, 255 kept, the most a one-byte
    // length can count.
    EXPECT_EQ(s.profileName(), longName.substr(0, 255));
    EXPECT_EQ(readI32(&s.bytes()[1880]), 0);  // the next field is untouched
}

TEST(DriverState, PresetsSetResolutionPassesAndDotStyle) {
    struct Case {
        const char* mode;
        int x, y, passes, dotStyle;
    } cases[] = {
        {"DRAFT", 540, 360, 2, 0}, {"HIRES", 720, 720, 8, 0},  {"NORMAL", 720, 720, 4, 0},
        {"FINE", 720, 720, 4, 0},  {"CUSTOM", 300, 200, 3, 4},
    };
    // Each round starts from the same values, 300 x 200, 3 passes and dot style 4, so a preset
    // that skips a field shows. CUSTOM expects them kept.
    for (const Case& c : cases) {
        DriverState s;
        s.setResolutionX(300);
        s.setResolutionY(200);
        s.setPasses(3);
        s.setDotStyle(4);
        s.applyPreset(c.mode);
        EXPECT_EQ(s.resolutionX(), c.x) << c.mode;
        EXPECT_EQ(s.resolutionY(), c.y) << c.mode;
        EXPECT_EQ(s.passes(), c.passes) << c.mode;
        EXPECT_EQ(s.dotStyle(), c.dotStyle) << c.mode;
    }
}

}  // namespace
}  // namespace vz
