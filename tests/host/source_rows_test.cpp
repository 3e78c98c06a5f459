// The picture's rows as the printing loop takes them: each shown row made once
// and in order, rows repeated and skipped by the print's height, a costly
// picture read ahead on a thread of its own and a cheap one not, and a damaged
// picture reported after the rows before the damage.
#include "host/source_rows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace riphost {
namespace {

// A picture whose row y is the value y in every byte; a row can take its time,
// and a row can be damaged.
class CountingPicture final : public ImageReader {
public:
    CountingPicture(int width, int height, std::chrono::microseconds perRow = {}, int damagedRow = -1)
        : perRow_(perRow), damagedRow_(damagedRow) {
        info_.width = width;
        info_.height = height;
    }
    void readRow(std::span<uint8_t> row) override {
        if (next_ == damagedRow_) throw ImageError("row " + std::to_string(next_) + " is damaged");
        if (perRow_.count() > 0) std::this_thread::sleep_for(perRow_);
        std::fill(row.begin(), row.end(), uint8_t(next_++));
    }

private:
    std::chrono::microseconds perRow_;
    int damagedRow_, next_ = 0;
};

// Takes every print row as the printing loop does, with the driver's work on
// each row standing in as a pause: a new picture row where the source moves on;
// the red channel's first byte says which picture row it is (mod 256).
std::vector<int> shownRows(SourceRows& rows, int64_t printHeight) {
    std::vector<int> shown;
    int64_t last = -1;
    for (int64_t r = 0; r < printHeight; ++r) {
        if (const int64_t source = rows.sourceOf(r); source != last) {
            shown.push_back(rows.next().channel(2)[0]);
            EXPECT_EQ(shown.back(), int(source % 256));
            last = source;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return shown;
}

TEST(SourceRows, EveryShownRowOnceAndInOrderOnEitherThread) {
    const ImageInfo info = [] {
        ImageInfo i;
        i.width = 5;
        return i;
    }();
    const InputColour colour(info, {});
    struct Case {
        int height;
        int64_t printHeight;
        std::chrono::microseconds perRow;
        bool mayReadAhead, readsAhead;
    } cases[] = {
        {300, 300, {}, false, false},
        {300, 300, {}, true, false},                              // cheap rows stay on the loop's thread
        {300, 300, std::chrono::microseconds(2000), true, true},  // costly ones go ahead on their own
        {300, 300, std::chrono::microseconds(2000), false, false},
        {150, 300, std::chrono::microseconds(2000), true, true},  // rows repeated
        {300, 140, std::chrono::microseconds(2000), true, true},  // rows skipped
        {100, 100, std::chrono::microseconds(2000), true, false}, // too few rows to measure
        {1, 5, {}, true, false},
    };
    for (const Case& c : cases) {
        CountingPicture picture(5, c.height, c.perRow);
        SourceRows rows(picture, colour, c.printHeight, c.mayReadAhead);
        const std::vector<int> shown = shownRows(rows, c.printHeight);
        EXPECT_EQ(rows.readingAhead(), c.readsAhead) << c.height << " rows into " << c.printHeight;
        const int64_t expected = std::min<int64_t>(c.height, c.printHeight);
        EXPECT_EQ(int64_t(shown.size()), expected) << c.height << " rows into " << c.printHeight;
    }
}

TEST(SourceRows, ADamagedPictureGivesTheRowsBeforeTheDamageThenItsReason) {
    ImageInfo info;
    info.width = 5;
    const InputColour colour(info, {});
    for (const int damaged : {10, 200}) {  // before the choice, and when read ahead
        CountingPicture picture(5, 300, std::chrono::microseconds(300), damaged);
        SourceRows rows(picture, colour, 300, true);
        for (int y = 0; y < damaged; ++y) ASSERT_EQ(rows.next().channel(2)[0], y % 256);
        EXPECT_THROW(rows.next(), ImageError);
        EXPECT_THROW(rows.next(), ImageError);
        EXPECT_EQ(rows.readingAhead(), damaged > 128);
    }
}

}  // namespace
}  // namespace riphost
