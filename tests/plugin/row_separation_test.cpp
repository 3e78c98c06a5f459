// Colour rows through the table by nearest nodes with the carry from pixel to
// pixel, checked against the rule written out one pixel at a time, on rows that
// mix flat areas, gradients, noise and values at and near white.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "plugin/row_separation.h"

namespace vz {
namespace {

// The rule: value + carry up to 254 takes node (sum) div 4 and passes (sum) mod 4
// on; a larger sum takes node 64 and passes nothing.
std::vector<uint8_t> expectedRows(const std::vector<uint8_t> (&c)[3], int32_t n, const std::vector<uint8_t>& table,
                                  int32_t planes, std::size_t stride) {
    std::vector<uint8_t> rows(std::size_t(planes) * stride, 255);
    int carry[3] = {0, 0, 0};
    for (int32_t x = 0; x < n; ++x) {
        int node[3];
        for (int a = 0; a < 3; ++a) {
            const int sum = c[a][std::size_t(x)] + carry[a];
            node[a] = sum > 254 ? 64 : sum / 4;
            carry[a] = sum > 254 ? 0 : sum % 4;
        }
        for (int32_t p = 0; p < planes; ++p)
            rows[std::size_t(p) * stride + std::size_t(x)] =
                table[std::size_t(p) * kLookupNodes + std::size_t(lookupNode(node[0], node[1], node[2]))];
    }
    return rows;
}

TEST(RowSeparation, NearestNodesWithTheCarryForEveryPlaneCountAndRowKind) {
    std::vector<uint8_t> table(8 * std::size_t(kLookupNodes));
    for (std::size_t e = 0; e < table.size(); ++e) table[e] = uint8_t(e * 2654435761u >> 13);
    std::mt19937 random(18);
    constexpr int32_t kWidth = 1000;
    std::vector<uint8_t> c[3];
    for (std::vector<uint8_t>& channel : c) {
        channel.resize(kWidth);
        for (int32_t x = 0; x < kWidth; ++x) {
            const int32_t part = x / 100;
            uint8_t v = 0;
            if (part == 0) v = uint8_t(random() % 256);                  // noise over the whole range
            else if (part == 1) v = uint8_t(250 + random() % 6);         // at and near white
            else if (part == 2) v = 2;                                   // flat, between two nodes
            else if (part == 3) v = uint8_t(x * 7 % 252);                // a ramp below white
            else if (part == 4) v = uint8_t(x % 17 == 0 ? 255 : 130);    // white now and then
            else if (part == 5) v = 251;                                 // the highest value without a drop
            else if (part == 6) v = uint8_t(248 + random() % 5);         // up to 252: a drop with carry 3 only
            else v = uint8_t(random() % 252);                            // noise below white
            channel[std::size_t(x)] = v;
        }
    }
    for (int32_t planes = 1; planes <= 8; ++planes)
        for (int32_t n : {0, 1, 15, 16, 17, 47, 333, kWidth}) {
            const std::size_t stride = std::size_t(kWidth) + 8;
            std::vector<uint8_t> rows(std::size_t(planes) * stride, 255);
            separateNearestNodes(c[0].data(), c[1].data(), c[2].data(), n, table.data(), rows.data(), stride, planes);
            EXPECT_EQ(rows, expectedRows(c, n, table, planes, stride)) << planes << " planes, " << n << " pixels";
        }
}

}  // namespace
}  // namespace vz
