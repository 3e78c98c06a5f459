/*
 * Checks contentDigest by collecting digests in a set, where a collision shows as a refused
 * insert, and readFileContent by comparing what it returns with the bytes written.
 */
#include "platform/content_digest.h"

#include <fstream>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace vz {
namespace {

TEST(ContentDigest, EveryOneBitChangeAndEveryLengthGiveAnotherDigest) {
    // 37 bytes: whole eight-byte words and a tail.
    std::vector<uint8_t> bytes(37);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
    std::set<uint64_t> seen{contentDigest(bytes)};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            bytes[i] ^= uint8_t(1 << bit);
            // The set ends up with 1 + 37 * 8 + 37 = 334 different digests. The flip is undone
            // afterwards, so each input differs from the original in a single bit.
            EXPECT_TRUE(seen.insert(contentDigest(bytes)).second) << i << ":" << bit;
            bytes[i] ^= uint8_t(1 << bit);
        }
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_TRUE(seen.insert(contentDigest(std::span(bytes.data(), n))).second) << n;
    // Zero bytes of any length differ too, and the seed enters.
    EXPECT_NE(contentDigest(std::vector<uint8_t>(8, 0)), contentDigest(std::vector<uint8_t>(16, 0)));
    EXPECT_NE(contentDigest(bytes, 1), contentDigest(bytes, 2));
}

TEST(ContentDigest, ReadsWholeFilesAndNothingForOthers) {
    test::TempFolder dir;
    // The explicit length keeps the zero byte and what follows it.
    const std::string text("a\0b\r\n", 5);
    std::ofstream(dir / "f", std::ios::binary) << text;
    EXPECT_EQ(readFileContent(dir / "f"), text);
    EXPECT_EQ(readFileContent(dir / "missing"), "");
    EXPECT_EQ(readFileContent(dir.path()), "");
}

}  // namespace
}  // namespace vz
