// The device byte stream: job header, raster rows of every ink set at one and two
// bits per dot, footer and cut commands, byte for byte.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace vz {
namespace {

using test::bytesOf;

// Kept as a string of its own because \x takes in every hex digit that follows: in "\x1bE" the E
// would be read as part of the number.
const std::string E(1, '\x1b');

struct DeviceStream : ::testing::Test, test::EngineFixture {};

TEST_F(DeviceStream, HeaderCarriesSizesResolutionAndPlanes) {
    prepare(InkSet::Cmyk, DotStyle::N, 1000, 500);
    engine->writeHeader();
    // Both sizes go out two dots larger, as 1002 and 502. PS names the height first, scales by
    // 1016 / 720 and drops the fraction: 502 * 1016 / 720 = 708.4 becomes 708, and 1002 * 1016 /
    // 720 = 1413.9 becomes 1413.
    EXPECT_EQ(stream(), bytesOf(E + "E" + E + "%-12345X@PJL\n@PJL COMMENT Vezezu DO driver for Linux\n@PJL\n" +
                                "@PJL SET RESOLUTION=720\n@PJL SET PASSES=4\n@PJL SET DRYINGTIME=0\n" +
                                "@PJL SET CROPMARK=OFF\n@PJL ENTER LANGUAGE=RDGL3\nPS708,1413;\n" + E + "%0A" +
                                E + "*r1002S" + E + "*r502T" + E + "*t720R" + E + "*r-4U" + E + "*b2M" + E + "*r1A"));
    EXPECT_EQ(spooler.calls.back(), "write " + std::to_string(stream().size()));  // one write
}

TEST_F(DeviceStream, DraftHeaderUsesBothResolutionsAndThePasses) {
    config.resolutionX = 540;
    config.resolutionY = 360;
    config.passes = 2;
    prepare(InkSet::CmykOrGrLcLm, DotStyle::N, 1000, 500);
    engine->writeHeader();
    const std::vector<uint8_t> bytes = stream();
    const std::string s(bytes.begin(), bytes.end());
    EXPECT_NE(s.find("@PJL SET RESOLUTION=540\n@PJL SET PASSES=2\n"), std::string::npos);
    // The height is divided by resolutionY and the width by resolutionX, so swapping the two would
    // change both numbers. 1416.8 and 1885.2 are again cut to whole numbers.
    EXPECT_NE(s.find("PS1416,1885;\n"), std::string::npos);  // 502 x 1016 / 360, 1002 x 1016 / 540
    EXPECT_NE(s.find(E + "*t540R" + E + "*r-8U"), std::string::npos);
}

TEST_F(DeviceStream, AnEngineIsNotBuiltForAZeroResolution) {
    config.resolutionY = 0;
    // The page size in the header is divided by this resolution, so zero has to be refused before
    // any header can be written.
    EXPECT_THROW(prepare(InkSet::Cmyk, DotStyle::N, 100), std::invalid_argument);
}

TEST_F(DeviceStream, BlankRowSendsEveryPlaneAsOneLiteralRun) {
    for (int dotStyle : {0, 3}) {
        spooler.documents.clear();
        prepare(InkSet::CmykOrGr, DotStyle(dotStyle), 1000);
        printRow();
        // Of the 125 or 250 zero bytes in a plane's row, two are sent at one bit per dot and three
        // at two bits. The leading byte is the number of literal bytes less one.
        const std::string plane = dotStyle == 0 ? std::string("\x01\0\0", 3) : std::string("\x02\0\0\0", 4);
        const std::string head = E + "*b" + std::to_string(plane.size());
        std::string expected;
        for (int i = 0; i < 6; ++i) expected += head + (i < 5 ? "V" : "W") + plane;
        EXPECT_EQ(stream(), bytesOf(expected)) << "dot style " << dotStyle;
    }
}

// The value that screens to `code` in a level set of `levels` levels against a flat
// threshold of 128 without noise: the start of its level interval.
uint8_t valueFor(int levels, int code) {
    if (code == 0) return 255;
    const int step = 65536 / levels;
    // Adding 255 before the division rounds the interval start up. With 3 levels the step is
    // 21845, so code 3 gives 0, code 2 gives 86 (from 85.3) and code 1 gives 171 (from 170.7).
    return uint8_t(((levels - code) * step + 255) / 256);
}

// The transfer of a plane whose dots 0..7 carry code c1 and 8..15 code c2.
std::string transfer(int c1, int c2, int bits, bool last) {
    std::string data;
    if (bits == 1) {
        data = {char(1), char(c1 ? 0xFF : 0), char(c2 ? 0xFF : 0)};  // two bytes, one literal
    } else {
        // 85 is binary 01010101, so multiplying by it puts the code into all four two-bit dots of
        // a byte: code 2 gives 170, binary 10101010. Eight dots fill two such bytes.
        const char x = char(c1 * 85), y = char(c2 * 85);
        // Tested before equality, so two blank halves go out as three literal zero bytes, like a
        // blank row, and not as a repeat of four.
        if (c2 == 0)
            data = {char(2), x, x, char(0)};  // dots 0..8 survive: three bytes
        else if (c1 == c2)
            data = {char(253), x};  // four equal bytes: one repeat
        else
            data = {char(3), x, x, y, y};
    }
    return E + "*b" + std::to_string(data.size()) + (last ? "W" : "V") + data;
}

TEST_F(DeviceStream, RowOfEachInkSetAtOneAndTwoBitsPerDot) {
    struct Plane {
        int levels;  // the level set the plane's value is screened in; 0: filled by splitting
        int in1, in2;    // screened codes of dots 0..7 and 8..15
        int out1, out2;  // codes sent after the light-ink split
    };
    struct Case {
        int inkSet, dotStyle;
        std::vector<Plane> planes;
    };
    // The split divides a screened code between planes. In ink sets 2 and 3 at two bits, codes
    // 4..6 stay on their own plane as 1..3, and codes 1..3 move to the light plane. Ink set 4 has
    // three such steps: code 5 on plane 1 sends 5 - 3 = 2 on plane 4, and code 2 on plane 2 sends
    // 2 on plane 7.
    const std::vector<Case> cases = {
        {0, 0, {{1, 1, 0, 1, 0}, {1, 0, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, 0, 0, 0, 0}}},
        {1, 1, {{1, 1, 0, 1, 0}, {1, 0, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, 0, 0, 0, 0}, {1, 1, 0, 1, 0}, {1, 0, 1, 0, 1}}},
        {2, 2, {{1, 1, 1, 1, 1}, {2, 2, 1, 1, 0}, {2, 1, 2, 0, 1}, {1, 0, 1, 0, 1}, {0, 0, 0, 0, 1}, {0, 0, 0, 1, 0}}},
        {3, 0,
         {{1, 0, 1, 0, 1}, {2, 2, 0, 1, 0}, {2, 1, 1, 0, 0}, {1, 1, 0, 1, 0}, {1, 1, 1, 1, 1}, {1, 0, 0, 0, 0},
          {0, 0, 0, 0, 0}, {0, 0, 0, 1, 1}}},
        {4, 0,
         {{1, 1, 0, 1, 0}, {3, 3, 2, 1, 0}, {3, 1, 0, 0, 0}, {1, 0, 1, 0, 1}, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}}},
        {5, 0,
         {{1, 1, 0, 1, 0}, {1, 0, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, 0, 0, 0, 0}, {1, 1, 0, 1, 0}, {1, 0, 1, 0, 1},
          {1, 1, 1, 1, 1}, {1, 0, 0, 0, 0}}},
        {0, 3, {{3, 3, 3, 3, 3}, {3, 2, 1, 2, 1}, {3, 0, 3, 0, 3}, {3, 1, 0, 1, 0}}},
        {1, 4, {{3, 3, 3, 3, 3}, {3, 2, 1, 2, 1}, {3, 0, 3, 0, 3}, {3, 1, 0, 1, 0}, {3, 3, 0, 3, 0}, {3, 0, 2, 0, 2}}},
        {2, 5, {{3, 1, 2, 1, 2}, {6, 6, 2, 3, 0}, {6, 4, 0, 1, 0}, {3, 0, 0, 0, 0}, {0, 0, 0, 0, 2}, {0, 0, 0, 0, 0}}},
        {3, 3,
         {{3, 3, 1, 3, 1}, {6, 5, 3, 2, 0}, {6, 1, 6, 0, 3}, {3, 2, 2, 2, 2}, {3, 0, 1, 0, 1}, {3, 1, 1, 1, 1},
          {0, 0, 0, 0, 3}, {0, 0, 0, 1, 0}}},
        {4, 4,
         {{3, 2, 0, 2, 0}, {9, 9, 5, 3, 0}, {9, 7, 2, 1, 0}, {3, 0, 1, 0, 1}, {0, 0, 0, 0, 2}, {0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0}, {0, 0, 0, 0, 2}}},
        {5, 5,
         {{3, 3, 2, 3, 2}, {3, 1, 0, 1, 0}, {3, 0, 3, 0, 3}, {3, 2, 2, 2, 2}, {3, 1, 1, 1, 1}, {3, 0, 0, 0, 0},
          {3, 3, 0, 3, 0}, {3, 0, 1, 0, 1}}},
    };
    for (const Case& c : cases) {
        spooler.documents.clear();
        // The row is 24 dots wide but ink ends at dot 15, so each transfer also shows that blank
        // bytes at the end of a row are left out.
        prepare(InkSet(c.inkSet), DotStyle(c.dotStyle), 24);
        ASSERT_EQ(std::size_t(config.planes()), c.planes.size());
        const int bits = config.bits();
        std::vector<std::vector<uint8_t>> rows(c.planes.size());
        for (std::size_t p = 0; p < c.planes.size(); ++p) {
            const Plane& plane = c.planes[p];
            // Planes filled by the split keep an empty input row; their output must come from
            // another plane's code.
            if (plane.levels == 0) continue;
            rows[p].assign(24, 255);
            std::fill(rows[p].begin(), rows[p].begin() + 8, valueFor(plane.levels, plane.in1));
            std::fill(rows[p].begin() + 8, rows[p].begin() + 16, valueFor(plane.levels, plane.in2));
        }
        printRow(rows);
        std::string expected;
        for (std::size_t p = 0; p < c.planes.size(); ++p)
            expected += transfer(c.planes[p].out1, c.planes[p].out2, bits, p + 1 == c.planes.size());
        EXPECT_EQ(stream(), bytesOf(expected)) << "ink set " << c.inkSet << ", dot style " << c.dotStyle;
    }
}

TEST_F(DeviceStream, FooterAndCutCommands) {
    prepare(InkSet::Cmyk, DotStyle::N, 100);
    engine->writeFooter();
    EXPECT_EQ(stream(), bytesOf(E + "*rC" + E + "%-12345X@PJL RESET\n@PJL ENTER LANGUAGE=RTL\n" + E + "E"));

    spooler.documents.clear();
    prepare(InkSet::Cmyk, DotStyle::N, 100);
    engine->startCut();
    // Coordinates are multiplied by 40 and sent with the second one first, so (10, 2.5) becomes
    // 100,400. Code 6 moves with PU, while codes 2 and 4 both draw with PD.
    engine->plotTo(6, 10.0f, 2.5f);
    engine->plotTo(2, 10.0f, 2.5f);
    engine->plotTo(4, 0.0625f, 0.1875f);  // 2.5 and 7.5 units: ties go to even
    engine->plotTo(2, -1.0f, 1e30f);      // far outside the plot: held to 32 bits
    engine->endCut();
    EXPECT_EQ(stream(), bytesOf(E + "%0B!ST1;SP1;" + "PU;PA100,400;" + "PD100,400;" + "PD8,2;" +
                                "PD2147483647,-40;" + E + "PG;"));
}

TEST_F(DeviceStream, RowsFollowTheHeaderAndEndWithTheFooter) {
    prepare(InkSet::Cmyk, DotStyle::N, 64, 2);
    engine->writeHeader();
    // The header's length is noted now so that the rows can later be cut out between header and
    // footer.
    const std::size_t header = stream().size();
    for (int r = 0; r < 2; ++r) printRow();
    engine->writeFooter();
    // Has to run before the last check, which expects the document to be ended.
    EXPECT_TRUE(engine->finish());
    const std::vector<uint8_t> s = stream();
    const std::string footer = E + "*rC" + E + "%-12345X@PJL RESET\n@PJL ENTER LANGUAGE=RTL\n" + E + "E";
    const std::string rows(s.begin() + std::ptrdiff_t(header), s.end() - std::ptrdiff_t(footer.size()));
    std::string blankRow;
    for (int i = 0; i < 4; ++i) blankRow += E + "*b3" + (i < 3 ? "V" : "W") + std::string("\x01\0\0", 3);
    EXPECT_EQ(rows, blankRow + blankRow);
    EXPECT_EQ(engine->bytesWritten(), int64_t(s.size()));
    EXPECT_TRUE(spooler.documents.back().ended);
}

}  // namespace
}  // namespace vz
