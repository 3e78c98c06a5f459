// The built-in screens: their file layout, their threshold statistics, the
// dot patterns they make at fixed grey levels, and the generator's repeatability.
#include "output/builtin_screens.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace vz {
namespace {

// The used part of a screen, read back from its file image.
struct Thresholds {
    // Both stay 0 and t stays empty when the image does not have the expected size, so check t
    // before dividing by its size.
    int rows = 0, cols = 0;
    std::vector<uint8_t> t;
    uint8_t at(int r, int c) const { return t[std::size_t(r) * cols + c]; }
};

Thresholds thresholdsOf(std::string_view name) {
    const auto file = builtinScreen(name);
    Thresholds m;
    // Must come before the header reads: an unknown name yields an empty image, and byte 52 would
    // lie outside it.
    if (file.size() != kScreenFileSize) return m;
    m.rows = int(file[52] | file[53] << 8 | file[54] << 16 | file[55] << 24);
    m.cols = int(file[56] | file[57] << 8 | file[58] << 16 | file[59] << 24);
    // File rows are 256 bytes apart whatever the screen's width, so cell (1, 0) sits at byte 60 +
    // 256 = 316. The copy in t is packed with a stride of cols.
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.cols; ++c) m.t.push_back(file[60 + 256 * r + c]);
    return m;
}

// The dot pattern of a flat tone at level position q: a dot wherever q <= threshold.
std::vector<uint8_t> dotsAt(const Thresholds& m, int q) {
    std::vector<uint8_t> dots(m.t.size());
    // High positions mean few dots: at q = 240 just the cells with thresholds 240..255 get one,
    // while q = 0 fills the whole tile.
    for (std::size_t i = 0; i < dots.size(); ++i) dots[i] = q <= m.t[i];
    return dots;
}

// Mean size of the 4-connected groups of dots, the pattern tiled (torus).
double meanClusterSize(const std::vector<uint8_t>& dots, int rows, int cols) {
    std::vector<uint8_t> seen(dots.size(), 0);
    int clusters = 0, total = 0;
    std::vector<int> stack;
    for (int start = 0; start < int(dots.size()); ++start) {
        if (!dots[start] || seen[start]) continue;
        ++clusters;
        // Cells are marked when pushed, not when popped. Otherwise a cell with two neighbours in
        // the group could be pushed twice and counted twice in total.
        seen[start] = 1;
        stack.push_back(start);
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            ++total;
            const int r = cell / cols, c = cell % cols;
            // Adding rows - 1 or cols - 1 steps back by one without giving % a negative operand:
            // from row 0 of 8 rows, (0 + 7) % 8 is row 7.
            const int next[4] = {((r + 1) % rows) * cols + c, ((r + rows - 1) % rows) * cols + c,
                                 r * cols + (c + 1) % cols, r * cols + (c + cols - 1) % cols};
            for (int n : next)
                if (dots[n] && !seen[n]) seen[n] = 1, stack.push_back(n);
        }
    }
    return clusters ? double(total) / clusters : 0.0;
}

// Mean power of the pattern's spectrum at low frequencies (0 < radius <= 8 cycles
// per tile) relative to that of white noise of the same coverage, N p (1 - p).
// Blue noise keeps its energy at high frequencies, so this falls far below 1.
double lowFrequencyPowerRatio(const std::vector<uint8_t>& dots, int rows, int cols) {
    constexpr int kMax = 8;
    const double n = double(dots.size());
    double p = 0;
    for (uint8_t d : dots) p += d;
    p /= n;
    using C = std::complex<double>;
    // Row transforms for the few column frequencies needed, then the columns.
    std::vector<C> rowSpectrum(std::size_t(rows) * (2 * kMax + 1));
    // A two-dimensional transform splits into one along the rows and one along the columns. With
    // the row sums stored, each (u, v) below costs one pass over the rows instead of one over all
    // cells.
    for (int r = 0; r < rows; ++r)
        for (int v = -kMax; v <= kMax; ++v) {
            C sum = 0;
            for (int c = 0; c < cols; ++c)
                if (dots[std::size_t(r) * cols + c]) sum += std::polar(1.0, -2 * std::numbers::pi * v * c / cols);
            rowSpectrum[std::size_t(r) * (2 * kMax + 1) + (v + kMax)] = sum;
        }
    double power = 0;
    int bins = 0;
    for (int u = -kMax; u <= kMax; ++u)
        for (int v = -kMax; v <= kMax; ++v) {
            // Bin (0, 0) reflects only the dot count and would swamp the mean. The radius test
            // cuts the square to a disc: (8, 0) gives 64 and stays, (6, 6) gives 72 and is
            // dropped.
            if ((u == 0 && v == 0) || u * u + v * v > kMax * kMax) continue;
            C sum = 0;
            for (int r = 0; r < rows; ++r)
                sum += rowSpectrum[std::size_t(r) * (2 * kMax + 1) + (v + kMax)] *
                       std::polar(1.0, -2 * std::numbers::pi * u * r / rows);
            power += std::norm(sum);
            ++bins;
        }
    // Randomly placed dots have an expected power of about N p (1 - p) in each bin but (0, 0):
    // 16384 cells at half coverage give 4096. A coverage of 0 or 1 would make the divisor zero, so
    // the pattern needs both dots and holes.
    return power / bins / (n * p * (1 - p));
}

TEST(BuiltinScreens, FileLayout) {
    struct Case {
        const char* resource;
        std::string_view name;
        int rows, cols;
    };
    for (const Case& k : {Case{"FINEDITHER", "Custom Screen", 128, 128},
                          Case{"FINEDITHER1", "Clustered Stoch. Dot", 120, 120},
                          Case{"FINEDITHER2", "Clustered Dot", 8, 8}}) {
        SCOPED_TRACE(k.resource);
        const auto file = builtinScreen(k.resource);
        // 60 header bytes plus 256 * 256 thresholds make 65596. The assert ends the test here
        // because the checks below index straight into the image.
        ASSERT_EQ(file.size(), 65596u);
        // The name field is a length byte followed by the text: "Clustered Stoch. Dot" puts 20 in
        // byte 0 and its text in bytes 1..20, so bytes 21..51 must be zero.
        EXPECT_EQ(file[0], k.name.size());
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(&file[1]), k.name.size()), k.name);
        for (std::size_t i = 1 + k.name.size(); i < 52; ++i) EXPECT_EQ(file[i], 0) << "name field byte " << i;
        const Thresholds m = thresholdsOf(k.resource);
        EXPECT_EQ(m.rows, k.rows);
        EXPECT_EQ(m.cols, k.cols);
        int strayCells = 0;
        for (int r = 0; r < 256; ++r)
            for (int c = 0; c < 256; ++c)
                if ((r >= k.rows || c >= k.cols) && file[60 + 256 * r + c] != 0) ++strayCells;
        EXPECT_EQ(strayCells, 0);
    }
}

TEST(BuiltinScreens, OnlyTheThreeNamesExist) {
    for (const char* name : {"", "FINEDITHER3", "FINEDITHER ", "CustomScreen", "Custom Screen"})
        EXPECT_TRUE(builtinScreen(name).empty()) << '"' << name << '"';
    // Resource names do not depend on case.
    EXPECT_EQ(builtinScreen("finedither1").data(), builtinScreen("FINEDITHER1").data());
}

TEST(BuiltinScreens, FineDitherUsesEveryValueFrom1To255_64Or128Times) {
    const Thresholds m = thresholdsOf("FINEDITHER");
    ASSERT_EQ(m.t.size(), 16384u);
    int count[256] = {};
    for (uint8_t t : m.t) ++count[t];
    EXPECT_EQ(count[0], 0);
    // 255 values at 64 cells each take 16320 of the 16384 cells and leave 64. With 0 unused,
    // exactly one value can therefore appear 128 times.
    for (int v = 1; v <= 255; ++v) EXPECT_TRUE(count[v] == 64 || count[v] == 128) << v << ": " << count[v];
}

TEST(BuiltinScreens, ClusteredStochasticHas100LevelsUpTo252) {
    const Thresholds m = thresholdsOf("FINEDITHER1");
    ASSERT_EQ(m.t.size(), 14400u);
    const std::set<int> levels(m.t.begin(), m.t.end());
    EXPECT_EQ(levels.size(), 100u);
    EXPECT_LE(*levels.rbegin(), 252);
}

TEST(BuiltinScreens, ClusteredDotIsTheFixedMatrix) {
    // Holds each multiple of 4 from 0 to 252 once. The lowest values sit in the middle and the
    // highest at the corners, so as coverage rises the dots grow inward from the corners and the
    // last hole closes in the centre.
    const std::vector<uint8_t> expected{
        252, 236, 204, 172, 156, 188, 220, 240, 216, 136, 112, 80,  84,  116, 140, 224,
        200, 108, 52,  24,  28,  56,  120, 192, 168, 76,  20,  0,   4,   32,  88,  144,
        152, 72,  16,  12,  8,   36,  92,  160, 184, 104, 48,  44,  40,  60,  124, 176,
        232, 132, 100, 68,  64,  96,  128, 208, 248, 212, 180, 164, 148, 196, 228, 244};
    EXPECT_EQ(thresholdsOf("FINEDITHER2").t, expected);
}

// Linear tone reproduction: the share of thresholds below t, which is the share
// of cells left without a dot at level position t, follows t/255.
TEST(BuiltinScreens, TonesReproduceLinearly) {
    struct Case {
        const char* resource;
        double tolerance;  // the quantisation step of the screen's own levels
    };
    for (const Case& k : {Case{"FINEDITHER", 1.0 / 255}, Case{"FINEDITHER1", 0.011}, Case{"FINEDITHER2", 1.0 / 64}}) {
        SCOPED_TRACE(k.resource);
        const Thresholds m = thresholdsOf(k.resource);
        ASSERT_FALSE(m.t.empty());
        int count[256] = {};
        for (uint8_t t : m.t) ++count[t];
        int below = 0;
        // The step adds count[t] after the check at t, so below holds the thresholds strictly
        // under t. For FINEDITHER at t = 1 nothing is below and the difference is 1/255, the
        // tolerance itself; the extra 1e-12 absorbs rounding there.
        for (int t = 0; t <= 255; below += count[t], ++t)
            EXPECT_NEAR(double(below) / double(m.t.size()), t / 255.0, k.tolerance + 1e-12) << "t = " << t;
    }
}

TEST(BuiltinScreens, FineDitherIsBlueNoise) {
    const Thresholds m = thresholdsOf("FINEDITHER");
    ASSERT_EQ(m.t.size(), 16384u);
    for (int q : {240, 192, 128, 64, 16}) {
        SCOPED_TRACE("level " + std::to_string(q));
        EXPECT_LT(lowFrequencyPowerRatio(dotsAt(m, q), m.rows, m.cols), 0.1);
    }
    // Highlights and shadows are single dots (or holes) that never touch, not
    // even diagonally.
    for (int q : {240, 16}) {
        const std::vector<uint8_t> dots = dotsAt(m, q);
        // At 240 the dots (1) are the rare cells, at 16 the holes (0), so one loop can test either
        // kind.
        const uint8_t minority = q > 128;
        int touching = 0;
        for (int r = 0; r < m.rows; ++r)
            for (int c = 0; c < m.cols; ++c) {
                if (dots[std::size_t(r) * m.cols + c] != minority) continue;
                // Looks only at the right neighbour and the three below. The other four would
                // repeat the same pairs from the opposite cell, so each touching pair counts once.
                // Both indices wrap because the screen is tiled.
                for (int dr = 0; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc)
                        if ((dr > 0 || dc > 0) &&
                            dots[std::size_t((r + dr) % m.rows) * m.cols + (c + dc + m.cols) % m.cols] == minority)
                            ++touching;
            }
        EXPECT_EQ(touching, 0) << "level " << q;
    }
}

// The measure itself: the same thresholds in a random order give white noise.
TEST(BuiltinScreens, LowFrequencyMeasureSeesWhiteNoise) {
    Thresholds m = thresholdsOf("FINEDITHER");
    ASSERT_EQ(m.t.size(), 16384u);
    uint32_t seed = 1;
    for (std::size_t i = m.t.size() - 1; i > 0; --i) {
        // Unsigned 32-bit overflow wraps by definition, and the fixed seed gives the same order,
        // and so the same ratio, in each run.
        seed = seed * 134775813u + 1;
        // The high half of the 64-bit product scales the seed to an index 0..i: a seed of 2^31
        // with i = 9 gives 5.
        std::swap(m.t[i], m.t[std::size_t((uint64_t(seed) * (i + 1)) >> 32)]);
    }
    const double ratio = lowFrequencyPowerRatio(dotsAt(m, 128), m.rows, m.cols);
    // The disc holds 196 bins, equal in pairs for a real pattern, so about 98 independent values
    // are averaged. Their mean scatters by roughly 0.1 around 1, well inside these bounds.
    EXPECT_GT(ratio, 0.6);
    EXPECT_LT(ratio, 1.4);
}

TEST(BuiltinScreens, ClusteredStochasticGrowsDotsWhereFineDitherScatters) {
    struct Case {
        const char* resource;
        int level;
        double minMean, maxMean;  // mean 4-connected cluster size
    };
    for (const Case& k : {Case{"FINEDITHER1", 192, 6, 1e9}, Case{"FINEDITHER1", 128, 10, 1e9},
                          Case{"FINEDITHER", 192, 0, 1.5}}) {
        SCOPED_TRACE(std::string(k.resource) + " level " + std::to_string(k.level));
        const Thresholds m = thresholdsOf(k.resource);
        ASSERT_FALSE(m.t.empty());
        const double mean = meanClusterSize(dotsAt(m, k.level), m.rows, m.cols);
        EXPECT_GE(mean, k.minMean);
        EXPECT_LE(mean, k.maxMean);
    }
}

int runProgram(const std::string& program, const std::vector<std::string>& args) {
    // The pointers borrow from program and args, which must outlive the spawn. The casts only
    // satisfy the char* const signature, and the list has to end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child killed by a signal has no exit code. It reports -1 like a failed start, so a caller
    // that expects 0 notices both.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty vector, which the caller's size check turns into
    // a failure.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two runs of the generator write the same bytes, and those are the embedded ones.
TEST(BuiltinScreens, GeneratorIsRepeatable) {
    const char* buildDir = std::getenv("VZ_BUILD_DIR");
    if (!buildDir) GTEST_SKIP() << "VZ_BUILD_DIR is not set (run the suite through ctest)";
    const std::string generator = std::string(buildDir) + "/bin/vz-screen-generator";
    const auto base = std::filesystem::temp_directory_path() / ("vz-screens-" + std::to_string(getpid()));
    for (const char* run : {"a", "b"})
        ASSERT_EQ(runProgram(generator, {"--dmx-dir", (base / run).string()}), 0) << generator;
    for (const char* resource : {"FINEDITHER", "FINEDITHER1", "FINEDITHER2"}) {
        SCOPED_TRACE(resource);
        const auto first = fileBytes(base / "a" / (std::string(resource) + ".dmx"));
        const auto second = fileBytes(base / "b" / (std::string(resource) + ".dmx"));
        const auto embedded = builtinScreen(resource);
        EXPECT_EQ(first.size(), kScreenFileSize);
        EXPECT_TRUE(first == second);
        // The four-iterator form compares lengths too, so a truncated file does not count as equal
        // to the longer image.
        EXPECT_TRUE(std::equal(first.begin(), first.end(), embedded.begin(), embedded.end()));
    }
    std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace vz
