// Device lookup table: interpolation checked against functions known in closed form,
// files written and read back, and files that must leave no table.
#include "colour/device_lut.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/byte_io.h"

namespace vz {
namespace {

// Six functions linear in the node indices, all inside 0..255 on the grid.
double linearInk(int channel, double iu, double iv, double iw) {
    switch (channel) {
        case 0: return 2 * iu + iv;
        case 1: return 3 * iw + 60;
        case 2: return iu + iv + iw;
        case 3: return 255 - 2 * iv;
        case 4: return 3 * iu + 0.5 * iw;
        default: return 200 - 3 * iw + iu;
    }
}

DeviceLut linearTable() {
    DeviceLut table;
    for (int iu = 0; iu < 65; ++iu)
        for (int iv = 0; iv < 65; ++iv)
            for (int iw = 0; iw < 65; ++iw) {
                InkAmounts inks;
                for (int c = 0; c < 6; ++c) inks[size_t(c)] = uint8_t(std::floor(linearInk(c, iu, iv, iw) + 0.5));
                table.setNode(iu, iv, iw, inks);
            }
    return table;
}

double grid(double x) { return x * 32 + 32; }

struct TempFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vz_device_lut_test_" + std::to_string(::getpid()));
    TempFolder() { std::filesystem::create_directories(path); }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path file(const std::string& name, std::span<const uint8_t> bytes) const {
        const auto p = path / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
};

TEST(DeviceLutTest, ReproducesALinearFunctionAtAndBetweenNodes) {
    // Channels 0..3 and 5 are integers at every node, so between nodes the trilinear
    // blend equals the function itself; the lookup may only round it.
    const DeviceLut table = linearTable();
    const double points[][3] = {
        {-1, -1, -1}, {1, 1, 1},  {0, 0, 0},         {1.0 / 64, -0.5, 0.25}, {0.3, -0.71, 0.999},
        {-0.999, 0.5, -0.02}, {0.123, 0.456, -0.789}, {1, -1, 0.5 / 32},
    };
    for (const auto& p : points) {
        const InkAmounts inks = table.lookup(p[0], p[1], p[2]);
        for (int c : {0, 1, 2, 3, 5}) {
            const double exact = linearInk(c, grid(p[0]), grid(p[1]), grid(p[2]));
            const bool nearHalf = std::fabs(exact - std::floor(exact) - 0.5) < 1e-6;
            if (nearHalf)
                EXPECT_LE(std::fabs(inks[size_t(c)] - exact), 0.5 + 1e-6) << "channel " << c;
            else
                EXPECT_EQ(inks[size_t(c)], std::floor(exact + 0.5)) << "channel " << c << " at " << p[0] << "," << p[1] << "," << p[2];
        }
    }
    // Channel 4 has halves on odd iw nodes, stored rounded: check it at nodes only.
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        const int iu = int(random() % 65), iv = int(random() % 65), iw = int(random() % 65);
        const InkAmounts inks = table.lookup((iu - 32) / 32.0, (iv - 32) / 32.0, (iw - 32) / 32.0);
        EXPECT_EQ(inks, table.nodeInks(iu, iv, iw));
    }
}

TEST(DeviceLutTest, WeightsFollowTheAxesInFileOrder) {
    // One full node at distinct indices along u (ac), v (bc) and w (J); an interpolator
    // that swapped two axes or misplaced the weights would miss it.
    DeviceLut table;
    table.setNode(33, 10, 50, {255, 0, 100, 0, 0, 8});
    auto at = [](int iu, int iv, int iw, double du = 0, double dv = 0, double dw = 0) {
        return std::array<double, 3>{(iu + du - 32) / 32, (iv + dv - 32) / 32, (iw + dw - 32) / 32};
    };
    struct Case {
        std::array<double, 3> point;
        InkAmounts expected;
    } cases[] = {
        {at(33, 10, 50), {255, 0, 100, 0, 0, 8}},
        {at(32, 10, 50, 0.5), {128, 0, 50, 0, 0, 4}},           // half way along u: 127.5 rounds up
        {at(33, 9, 50, 0, 0.75), {191, 0, 75, 0, 0, 6}},        // 3/4 of the way along v
        {at(33, 10, 50, 0.25, 0.25, 0.25), {108, 0, 42, 0, 0, 3}},  // (3/4)^3 = 0.421875
        {at(10, 33, 50), {0, 0, 0, 0, 0, 0}},
        {at(50, 10, 33), {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(table.lookup(c.point[0], c.point[1], c.point[2]), c.expected);
}

TEST(DeviceLutTest, CoordinatesAreClippedToTheGrid) {
    DeviceLut table;
    table.setNode(64, 0, 0, {1, 2, 3, 4, 5, 6});
    table.setNode(0, 64, 64, {9, 9, 9, 9, 9, 9});
    EXPECT_EQ(table.lookup(5.0, -7.0, std::nan("")), (InkAmounts{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(table.lookup(-HUGE_VAL, HUGE_VAL, 1.0000001), (InkAmounts{9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(table.lookupNearest(0.99, -0.99, -2), (InkAmounts{1, 2, 3, 4, 5, 6}));
}

TEST(DeviceLutTest, WrittenTableReadsBackByteForByte) {
    TempFolder folder;
    DeviceLut table = linearTable();
    table.node(1, 2, 3)[6] = 77;  // unused node bytes travel too
    const auto path = folder.path / "profile.LUT";
    table.write(path);
    EXPECT_EQ(std::filesystem::file_size(path), 2197104u);
    const DeviceLut back = DeviceLut::read(path);
    EXPECT_TRUE(std::equal(back.bytes().begin(), back.bytes().end(), table.bytes().begin(), table.bytes().end()));
    EXPECT_EQ(readI32(back.bytes().data()), 567);
    for (size_t i = 4; i < 104; ++i) ASSERT_EQ(back.bytes()[i], 0) << i;

    // A header filled by another tool, and bytes after the table, are accepted.
    std::vector<uint8_t> bytes(table.bytes().begin(), table.bytes().end());
    for (size_t i = 4; i < 104; ++i) bytes[i] = uint8_t(i);
    bytes.push_back(1);
    const auto longer = DeviceLut::load(folder.file("longer.LUT", bytes));
    ASSERT_TRUE(longer.has_value());
    EXPECT_EQ(longer->bytes()[50], 50);
    EXPECT_EQ(longer->lookup(0.25, 0.5, -0.75), table.lookup(0.25, 0.5, -0.75));
}

TEST(DeviceLutTest, BrokenFilesLeaveNoTable) {
    TempFolder folder;
    const DeviceLut empty;
    const std::vector<uint8_t> good(empty.bytes().begin(), empty.bytes().end());
    auto changed = [&](auto change) {
        std::vector<uint8_t> f = good;
        change(f);
        return f;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", changed([](auto& f) { f.resize(104); })},
        {"one byte short", changed([](auto& f) { f.pop_back(); })},
        {"mark 566", changed([](auto& f) { writeI32(f.data(), 566); })},
        {"mark byte-swapped", changed([](auto& f) { writeI32(f.data(), 0x37020000); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder.file(c.name, c.bytes);
        EXPECT_THROW(DeviceLut::read(path), DeviceLutError);
        EXPECT_FALSE(DeviceLut::load(path).has_value());
        EXPECT_THROW(DeviceLut::decode(c.bytes), DeviceLutError);
    }
    EXPECT_FALSE(DeviceLut::load(folder.path).has_value());
    EXPECT_THROW(DeviceLut::read(folder.path), DeviceLutError);
    EXPECT_FALSE(DeviceLut::load(folder.path / "missing.LUT").has_value());
    const auto pipe = folder.path / "pipe.LUT";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(DeviceLut::load(pipe).has_value());  // reading would wait for a writer
    if (::geteuid() != 0) {  // root reads anything
        const auto locked = folder.file("locked.LUT", good);
        ::chmod(locked.c_str(), 0);
        EXPECT_FALSE(DeviceLut::load(locked).has_value());
    }
}

}  // namespace
}  // namespace vz
