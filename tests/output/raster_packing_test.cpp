// Row packing and the run-length coder: the device's documented cases, and round
// trips through a decoder written from the TIFF PackBits description.
#include "output/raster_packing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace vz {
namespace {

using Bytes = std::vector<uint8_t>;

// TIFF PackBits: header n in 0..127 copies n + 1 literal bytes, -127..-1 repeats
// the next byte 1 - n times, -128 is a no-op.
Bytes unpackBits(const Bytes& in) {
    Bytes out;
    for (std::size_t i = 0; i < in.size();) {
        const int8_t n = int8_t(in[i++]);
        // A header of 2 copies three literal bytes, and 253 reads as -3 and repeats its byte four
        // times. The at() calls throw when a header promises more bytes than the row holds, so a
        // cut stream fails the test instead of reading past the end.
        if (n >= 0) {
            for (int k = 0; k <= n; ++k) out.push_back(in.at(i++));
        } else if (n != -128) {
            const uint8_t b = in.at(i++);
            out.insert(out.end(), std::size_t(1 - n), b);
        }
    }
    return out;
}

// The row must hold at least one byte, since the coder is given the index of the last byte, not a
// count. It returns the index of the last byte it wrote, hence the + 1. The buffer starts as 0xEE
// so that a byte the coder skipped does not pass for a zero.
Bytes compress(const Bytes& packed) {
    Bytes out(compressedBufferSize(int32_t(packed.size()) * 8, 1), 0xEE);
    const int32_t last = CompressRow(packed.data(), out.data(), int32_t(packed.size()) - 1);
    out.resize(std::size_t(last) + 1);
    return out;
}

TEST(CompressRow, DocumentedCases) {
    struct Case {
        Bytes in, out;
    };
    // 128 bytes are the most one literal holds, so 130 distinct bytes split into a literal of 128
    // under header 127 and one of two under header 1.
    Bytes distinct130(130), expected130;
    for (int i = 0; i < 130; ++i) distinct130[std::size_t(i)] = uint8_t(i);
    expected130.push_back(127);
    expected130.insert(expected130.end(), distinct130.begin(), distinct130.begin() + 128);
    expected130.insert(expected130.end(), {1, 128, 129});
    const Case cases[] = {
        {{0, 0}, {1, 0, 0}},                  // blank row at one bit per dot
        {{0, 0, 0}, {2, 0, 0, 0}},            // at two bits: the last byte never completes a triple
        {{5, 5, 5, 5, 9}, {253, 5, 0, 9}},    // a repeat of four, a literal of one
        {{7, 7}, {1, 7, 7}},                  // a pair stays literal
        {{1, 2, 2, 2, 3}, {0, 1, 254, 2, 0, 3}},  // a literal gives up its last byte to a repeat
        {distinct130, expected130},
    };
    for (const Case& c : cases) EXPECT_EQ(compress(c.in), c.out);
}

TEST(CompressRow, RoundTripsAdversarialAndRandomRows) {
    std::vector<Bytes> rows;
    for (std::size_t n : {1u, 2u, 3u, 126u, 127u, 128u, 129u, 130u, 255u, 256u, 257u, 4680u}) {
        rows.push_back(Bytes(n, 0));
        rows.push_back(Bytes(n, 0xFF));
        // None of these has three equal bytes in a row, so there is nothing to repeat and the
        // literals run up to their limit: 257 bytes need three headers, for 128, 128 and 1.
        Bytes alternating(n), pairs(n), ramp(n);
        for (std::size_t i = 0; i < n; ++i) {
            alternating[i] = i % 2 ? 0xAA : 0x55;
            pairs[i] = (i / 2) % 2 ? 0x0F : 0xF0;
            ramp[i] = uint8_t(i);
        }
        rows.insert(rows.end(), {alternating, pairs, ramp});
    }
    // The closing 0x44 keeps the run's end apart from the row's end, where a triple is treated
    // differently. A run of 129 becomes a repeat of 128 and then a literal of 0x33 and 0x44.
    for (std::size_t run : {127u, 128u, 129u, 255u, 256u, 257u}) {
        Bytes r(run, 0x33);
        r.push_back(0x44);
        rows.push_back(r);
        // With a byte in front, the run has to start out of an open literal instead of at the
        // row's first header.
        r.insert(r.begin(), 0x11);
        rows.push_back(r);
        Bytes triples;
        // Each repeat is followed directly by another, with no literal between them, except that
        // the last triple touches the row's end and stays literal.
        for (std::size_t i = 0; i < run; ++i) triples.insert(triples.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
        rows.push_back(triples);
    }
    std::mt19937 gen(7);
    for (int i = 0; i < 300; ++i) {
        Bytes r(std::size_t(1 + gen() % 600));
        const uint32_t alphabet = 1 + gen() % 4;  // few symbols give many short runs
        for (uint8_t& b : r) b = uint8_t(gen() % alphabet);
        rows.push_back(r);
    }
    for (const Bytes& row : rows) {
        const Bytes coded = compress(row);
        ASSERT_LE(coded.size(), compressedBufferSize(int32_t(row.size()) * 8, 1));
        ASSERT_EQ(unpackBits(coded), row) << "row of " << row.size() << " bytes";
        for (std::size_t i = 0; i < coded.size();) {  // -128 is never produced
            const int8_t n = int8_t(coded[i]);
            ASSERT_NE(n, -128);
            // A literal takes its header and n + 1 bytes, a repeat its header and one byte, so i
            // lands on headers only.
            i += n >= 0 ? std::size_t(n) + 2 : 2;
        }
    }
}

// The coder as defined, a byte at a time.
Bytes referenceCompress(const Bytes& s) {
    const int32_t last = int32_t(s.size()) - 1;
    Bytes d(std::size_t(last) + 2 + std::size_t(last) / 127 + 2, 0);
    // h is the index of the open header and j that of the last byte written. count is the header's
    // value: from 0 up it is a literal of count + 1 bytes, below 0 a repeat of 1 - count. The row
    // must not be empty, as its first byte opens a literal at once.
    int32_t h = 0, j = 1, count = 0;
    d[0] = 0;
    d[1] = s[0];
    uint8_t ch = s[0];
    for (int32_t k = 1; k <= last; ++k) {
        const uint8_t b = s[std::size_t(k)];
        if (count >= 0) {
            // A repeat opens on the second of three equal bytes, and only if the third is not the
            // row's last byte. In {0, 0, 0} last is 2, so at k = 1 the test 2 < 2 fails and the
            // row stays literal; {5, 5, 5, 5} passes with 2 < 3.
            if (b == ch && k + 1 < last && s[std::size_t(k) + 1] == ch) {
                // A literal holding only ch becomes the repeat by changing its header in place.
                if (count == 0) {
                    d[std::size_t(h)] = 255;
                } else {
                    // ch is already the literal's last byte, so the literal shrinks by one and
                    // ch's place becomes the repeat's header, with ch written again behind it. For
                    // {1, 2, 2, 2, 3} the literal {1, 1, 2} turns into {0, 1, 255, 2}, and the
                    // third 2 lowers 255 to 254.
                    d[std::size_t(h)] = uint8_t(count - 1);
                    h = j;
                    d[std::size_t(h)] = 255;
                    d[std::size_t(++j)] = ch;
                }
                count = -1;
            } else {
                ch = b;
                // At 127 the literal holds 128 bytes and is full, so b starts a new one.
                if (count > 126) {
                    d[std::size_t(j) + 1] = 0;
                    h = j + 1;
                    d[std::size_t(j) + 2] = b;
                    j += 2;
                    count = 0;
                } else {
                    ++count;
                    d[std::size_t(h)] = uint8_t(count);
                    d[std::size_t(++j)] = b;
                }
            }
        } else if (b == ch && count >= -126) {
            // The count stops at -127, which is 128 copies, so the no-op header -128 cannot arise.
            // An equal byte after that starts a literal, from which a new repeat may open.
            --count;
            d[std::size_t(h)] = uint8_t(count);
        } else {
            h = ++j;
            d[std::size_t(h)] = 0;
            ch = b;
            d[std::size_t(++j)] = b;
            count = 0;
        }
    }
    d.resize(std::size_t(j) + 1);
    return d;
}

TEST(CompressRow, EqualsTheByteAtATimeDefinition) {
    std::mt19937 gen(17);
    // A failed ASSERT leaves only this lambda, so the loops go on to the remaining rows.
    auto check = [](const Bytes& row) { ASSERT_EQ(compress(row), referenceCompress(row)) << row.size() << " bytes"; };
    for (int i = 0; i < 3000; ++i) {
        // Every tenth row may reach 5000 bytes; those are all multiples of five too, so the long
        // rows are the random-byte ones.
        Bytes r(std::size_t(1 + gen() % (i % 10 == 0 ? 5000 : 300)));
        switch (i % 5) {
            case 0:  // random bytes: long literals
                for (uint8_t& b : r) b = uint8_t(gen());
                break;
            case 1:  // few symbols: short runs of every length
                for (uint8_t& b : r) b = uint8_t(gen() % (1 + i % 3));
                break;
            default: {  // runs of random lengths around the 2, 3, 8, 127 and 128 edges
                std::size_t k = 0;
                while (k < r.size()) {
                    const uint32_t lengths[] = {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 126, 127, 128, 129, 130, 255, 256, 257};
                    // The last stretch is cut at the row's end. Neighbouring stretches may draw
                    // the same byte and join, which gives longer runs than the table lists.
                    const std::size_t n = std::min<std::size_t>(lengths[gen() % 18], r.size() - k);
                    const uint8_t b = uint8_t(gen() % 4);
                    for (std::size_t m = 0; m < n; ++m) r[k + m] = b;
                    k += n;
                }
                break;
            }
        }
        check(r);
    }
    // literal stretches that end just before a triple, at every offset in a word
    for (std::size_t lead = 0; lead < 300; ++lead) {
        Bytes r(lead + 12);
        // Steps of 7 keep neighbouring bytes different, so the lead is one literal stretch up to
        // the triple.
        for (std::size_t k = 0; k < r.size(); ++k) r[k] = uint8_t(k * 7 + 1);
        for (std::size_t k = lead; k < lead + 3; ++k) r[k] = 0xEE;
        check(r);
        check(Bytes(r.begin(), r.begin() + std::ptrdiff_t(lead) + 3));  // the row's last byte cannot complete it
    }
}

Bytes pack(Bytes codes, int32_t lastDot, int32_t bits, int32_t* last, KernelPath path = KernelPath::Native) {
    // Packing works in place on this copy. The eight zero dots after the row fill up its last
    // byte, and they are there for rows shorter than one byte too.
    codes.resize(std::size_t(lastDot) + 1 + 8, 0);
    *last = PackRow(codes.data(), lastDot, bits, path);
    codes.resize(std::size_t(*last) + 1);
    return codes;
}

// Dots 0 to 8 are kept even without ink. Dot 8 falls in byte 8 / 8 = 1 at one bit and in byte 8 /
// 4 = 2 at two bits, hence two and three bytes.
TEST(PackRow, BlankRowsKeepNineDots) {
    int32_t last = -1;
    EXPECT_EQ(pack(Bytes(100, 0), 99, 1, &last), (Bytes{0, 0}));
    EXPECT_EQ(last, 1);
    EXPECT_EQ(pack(Bytes(100, 0), 99, 2, &last), (Bytes{0, 0, 0}));
    EXPECT_EQ(last, 2);
}

TEST(PackRow, FirstDotInTheHighBitsAndTrimmedAfterTheLastInk) {
    Bytes codes(64, 0);
    codes[0] = codes[7] = codes[9] = codes[20] = 1;
    int32_t last = -1;
    // the last inked dot 20 keeps the five upper bits of byte 2
    EXPECT_EQ(pack(codes, 63, 1, &last), (Bytes{0x81, 0x40, 0x08}));
    EXPECT_EQ(last, 2);

    Bytes two(64, 0);
    // Codes 3, 1, 2, 0 are the bits 11 01 10 00, which is 0xD8. Dot 13 is the second of byte 3, so
    // its 3 gives 0x30.
    two[0] = 3;
    two[1] = 1;
    two[2] = 2;
    two[13] = 3;
    EXPECT_EQ(pack(two, 63, 2, &last), (Bytes{0xD8, 0x00, 0x00, 0x30}));
    EXPECT_EQ(last, 3);
}

TEST(PackRow, MatchesTheArithmeticDefinitionOnRandomRows) {
    std::mt19937 gen(11);
    for (int bits : {1, 2}) {
        for (int i = 0; i < 200; ++i) {
            const int32_t width = int32_t(1 + gen() % 300);
            Bytes codes(std::size_t(width) + 8, 0);
            // Two dots in three are forced blank, so many rows end in blank dots that have to be
            // trimmed.
            for (int32_t x = 0; x < width; ++x) codes[std::size_t(x)] = gen() % 3 ? 0 : uint8_t(gen() % (bits == 2 ? 4 : 2));
            int32_t p = width - 1;
            while (p > 8 && codes[std::size_t(p)] == 0) --p;
            const int per = bits == 2 ? 4 : 8;
            Bytes expected;
            for (int32_t b = 0; b <= p / per; ++b) {
                int value = 0;
                // The last byte may take in up to seven dots beyond p; the eight extra zeros in
                // codes keep that index in range.
                for (int k = 0; k < per; ++k) value = value * (1 << bits) + codes[std::size_t(b * per + k)];
                expected.push_back(uint8_t(value));
            }
            int32_t last = -1;
            ASSERT_EQ(pack(Bytes(codes.begin(), codes.begin() + width), width - 1, bits, &last), expected);
        }
    }
}

TEST(PackRow, LongRowsMatchTheArithmeticDefinition) {
    std::mt19937 gen(19);
    for (int bits : {1, 2}) {
        for (int i = 0; i < 400; ++i) {
            // widths around the 64-dot blocks, and rows cut at any dot
            const int32_t width = int32_t(i % 4 == 0 ? 64 * (1 + gen() % 40) + int32_t(gen() % 3) - 1 : 1 + gen() % 3000);
            // Dots after this one stay blank, so the trim can fall anywhere in the row. The dot
            // itself may also draw code 0, which is why p is searched for below.
            const int32_t inked = int32_t(gen() % uint32_t(width));
            Bytes codes(std::size_t(width) + 8, 0);
            for (int32_t x = 0; x <= inked; ++x) codes[std::size_t(x)] = uint8_t(gen() % (bits == 2 ? 4 : 2));
            if (i % 3 == 1) {
                // flat and blank areas: stretches that repeat a few codes, as a
                // flat tone diffuses, of any length and at any dot
                for (int32_t x = 0; x <= inked;) {
                    const int32_t periods[] = {1, 2, 3, 4, 8, 16, 64};
                    const int32_t period = periods[gen() % 7], length = int32_t(gen() % 700);
                    // The first period of a stretch is drawn afresh and the rest copies the dot
                    // one period back; a stretch shorter than its period is simply random.
                    for (int32_t k = 0; k < length && x + k <= inked; ++k)
                        codes[std::size_t(x + k)] = k < period ? uint8_t(gen() % 4 % (bits == 2 ? 4 : 2))
                                                               : codes[std::size_t(x + k - period)];
                    // A length of 0 still moves on by one dot, or the loop might not advance.
                    x += std::max(length, 1);
                }
            }
            int32_t p = width - 1;
            while (p > 8 && codes[std::size_t(p)] == 0) --p;
            const int per = bits == 2 ? 4 : 8;
            Bytes expected;
            for (int32_t b = 0; b <= p / per; ++b) {
                int value = 0;
                for (int k = 0; k < per; ++k) value = value * (1 << bits) + codes[std::size_t(b * per + k)];
                expected.push_back(uint8_t(value));
            }
            // the SSE2 path and the portable one
            for (KernelPath path : {KernelPath::Native, KernelPath::Portable}) {
                int32_t last = -1;
                ASSERT_EQ(pack(Bytes(codes.begin(), codes.begin() + width), width - 1, bits, &last, path), expected)
                    << bits << " bits, width " << width << (path == KernelPath::Portable ? ", portable" : "");
            }
        }
    }
}

}  // namespace
}  // namespace vz
