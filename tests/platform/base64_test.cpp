/*
 * Checks Base64 encoding and decoding against known pairs, the splitting into lines of 45 source
 * bytes, and the reasons given for rejected text. Lines are joined without separators before
 * decoding, since the decoder doesn't skip line breaks.
 */
#include "platform/base64.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, KnownVectorsBothWays) {
    using namespace std::literals;
    struct Case {
        std::string_view plain;
        const char* encoded;
    };
    // The cases cover each padding length. The last one needs the sv suffix: built from a plain
    // pointer, the view would end at the zero byte and lose the "?".
    for (Case c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"}, Case{"foob", "Zm9vYg=="},
                   Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}, Case{"\xff\xfe\x00?"sv, "//4APw=="}}) {
        auto plain = bytesOf(c.plain);
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(encodeBase64(plain), c.encoded);
        EXPECT_EQ(decodeBase64(c.encoded), plain);
    }
}

TEST(Base64, LinesHold45BytesEach) {
    // One byte more than a line holds: 45 bytes give 45 / 3 * 4 = 60 characters, and the byte left
    // over gives two characters and "==".
    std::vector<uint8_t> bytes(46);
    for (std::size_t n = 0; n < bytes.size(); ++n) bytes[n] = uint8_t(n * 37 + 1);
    auto lines = encodeBase64Lines(bytes);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 60u);
    EXPECT_EQ(lines[1].size(), 4u);
    EXPECT_EQ(lines[1].substr(2), "==");
    EXPECT_EQ(decodeBase64(lines[0] + lines[1]), bytes);
    EXPECT_EQ(encodeBase64Lines(std::span(bytes).first(45)).size(), 1u);
    EXPECT_TRUE(encodeBase64Lines({}).empty());

    // Every length round-trips through the joined lines.
    for (std::size_t size = 0; size < 200; ++size) {
        std::vector<uint8_t> data(size);
        // Mixing the size into the values gives each length different data.
        for (std::size_t n = 0; n < size; ++n) data[n] = uint8_t(n * 131 + size);
        std::string joined;
        for (const auto& line : encodeBase64Lines(data)) joined += line;
        ASSERT_EQ(decodeBase64(joined), data) << size;
    }
}

TEST(Base64, BadInputIsRejectedWithItsReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // The reason is matched as a part of the message, and positions count from 0. The text with a
    // line break has 10 characters, so it is the length that is reported, not the control
    // characters.
    for (Case c : {Case{"Zm9", "4-character"}, Case{"Zm9vY", "4-character"}, Case{"Zm9*", "'*' at position 3"},
                   Case{"Zg==Zm9v", "padding before the end"}, Case{"Z===", "padding"}, Case{"====", "padding"},
                   Case{"Zm=v", "padding"}, Case{"Zm9v\r\nZm9v", "4-character"}, Case{"Zm\x01v", "byte 0x01"}}) {
        SCOPED_TRACE(c.text);
        try {
            decodeBase64(c.text);
            // Reached only when the decoder didn't throw.
            ADD_FAILURE() << "accepted";
        } catch (const Base64Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace vz
