// The status window's arithmetic and pictures.
#include "output/print_status_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vz {

namespace {

using Rgb = std::array<uint8_t, 3>;

// Computes what the status window shows: progress texts, time and size estimates, a colour
// preview, and ink coverage as gauges, a graph and a single-plane view. refresh turns job counters
// into texts and does not depend on the pictures. previewRow feeds the pictures: it keeps views of
// the caller's planes, paints one row and lets updateSeparation recount the ink. The display
// setters run that same update on the kept planes. Plane values run from 0 for full ink to 255 for
// none.
std::string format(const char* pattern, auto... values) {
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, pattern, values...);
    // snprintf returns the length it wanted, which can exceed the buffer, so the text is cut at
    // 127 characters.
    return n < 0 ? std::string() : std::string(buffer, std::min<std::size_t>(std::size_t(n), sizeof buffer - 1));
}

// Rounding to the nearest integer with ties to even, as the system rounds.
int64_t roundEven(double v) { return int64_t(std::nearbyint(v)); }

uint8_t clamp255(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// a * b / 255 rounded to nearest, for 0..255 operands.
int mulDiv255(int a, int b) { return (a * b + 127) / 255; }

}  // namespace

// Negative sizes become 0 and give an empty image. The buffer is sized from the members, not the
// parameters, so width and height must stay declared before rgb.
RgbImage::RgbImage(int32_t w, int32_t h, std::array<uint8_t, 3> fillColour)
    : width(std::max(w, 0)), height(std::max(h, 0)), rgb(std::size_t(width) * std::size_t(height) * 3) {
    fill(fillColour);
}

// Unlike setPixel this does not check its coordinates; the caller has to keep them inside the
// image.
std::array<uint8_t, 3> RgbImage::pixel(int32_t x, int32_t y) const {
    const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

void RgbImage::setPixel(int32_t x, int32_t y, std::array<uint8_t, 3> colour) {
    // Points outside are dropped, which lets drawLine run past the edges without clipping.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
    rgb[at] = colour[0];
    rgb[at + 1] = colour[1];
    rgb[at + 2] = colour[2];
}

void RgbImage::fill(std::array<uint8_t, 3> colour) {
    for (std::size_t at = 0; at < rgb.size(); at += 3) {
        rgb[at] = colour[0];
        rgb[at + 1] = colour[1];
        rgb[at + 2] = colour[2];
    }
}

void RgbImage::fillRow(int32_t y, std::array<uint8_t, 3> colour) {
    for (int32_t x = 0; x < width; ++x) setPixel(x, y, colour);
}

void RgbImage::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::array<uint8_t, 3> colour) {
    // Bresenham; the end point is drawn too so a one-pixel step still shows.
    const int32_t dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int32_t dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // err weighs the two axes against each other, and one pass may step on both. From (0,0) to
    // (2,1) it starts at 2 - 1 = 1; the first pass moves both x and y, the second only x, giving
    // (0,0), (1,1), (2,1).
    int32_t err = dx + dy;
    for (;;) {
        setPixel(x0, y0, colour);
        if (x0 == x1 && y0 == y1) break;
        const int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

PrintStatusModel::PrintStatusModel(const PrintStatusJob& job, std::array<uint8_t, 3> gridColour)
    : job_(job), gridColour_(gridColour) {
    // Caps the planes previewRow keeps at the eight that the sums, gauges and pens have room for.
    job_.thumbnailPlanes = std::clamp(job_.thumbnailPlanes, 1, 8);
    if (job_.thumbnailWidth >= 1 && job_.thumbnailArea >= job_.thumbnailWidth) {
        // Whole rows only: an area of 1050 at width 100 gives 10 rows.
        thumbHeight_ = job_.thumbnailArea / job_.thumbnailWidth;
        preview_ = RgbImage(job_.thumbnailWidth, thumbHeight_, kPreviewBlank);
        separationImage_ = RgbImage(job_.thumbnailWidth, thumbHeight_, kPreviewBlank);
    } else {
        // Width 0 is the mark for no preview; previewRow and updateSeparation both return early on
        // it.
        job_.thumbnailWidth = 0;
    }
    graph_ = RgbImage(kGraphWidth, kGraphHeight, {255, 255, 255});
    for (int32_t i = 1; i <= 9; ++i) {
        const int32_t y = i * kGraphHeight / 10;
        graph_.drawLine(0, y, kGraphWidth - 1, y, gridColour_);
    }
    // Shown until the first accepted preview row lets updateSeparation write real figures.
    coverageLabels_.fill("0 %");
}

std::string PrintStatusModel::printerTitle() { return "Zidiru DI540 Zezozi Vuvaru D2.1"; }

std::string PrintStatusModel::productTitle() { return "Vezezu DO-540 print-and-cut driver for Linux"; }

std::string PrintStatusModel::jobSizeText() const {
    // An empty text instead of a division by zero. Otherwise 7200 dots at 720 dpi read as 10.00.
    if (job_.resolutionX <= 0 || job_.resolutionY <= 0) return std::string();
    return format("%.2f x %.2f in.", double(job_.printWidth) / job_.resolutionX,
                  double(job_.printHeight) / job_.resolutionY);
}

std::string PrintStatusModel::resolutionText() const {
    return format("%d x %d dpi.", job_.resolutionX, job_.resolutionY);
}

bool PrintStatusModel::separationEnabled(SeparationPlane plane) const {
    switch (plane) {
        case SeparationPlane::Orange:
        // Orange and green exist in ink sets 1, 3 and 5, red and blue in set 5 alone; the four
        // basic inks are in every set.
        case SeparationPlane::Green: return job_.inkSet == 1 || job_.inkSet == 3 || job_.inkSet == 5;
        case SeparationPlane::Red:
        case SeparationPlane::Blue: return job_.inkSet == 5;
        default: return true;
    }
}

std::string PrintStatusModel::minutesSeconds(uint32_t minutes, uint32_t seconds) {
    // The precision pads the seconds, so 3 minutes 5 seconds reads 3:05.
    return format("%d:%.2d", int(minutes), int(seconds));
}

std::string PrintStatusModel::sizeText(double bytes) {
    // The limit itself still counts as Kb: 1048576 bytes read 1024.00 Kb.
    if (bytes <= 1048576.0) return format("%.2f Kb", bytes / 1024.0);
    return format("%.2f Mb", bytes / 1048576.0);
}

std::string PrintStatusModel::queueAddress(std::string_view deviceName) {
    // the instance after '/' shares its queue's page
    const std::string_view name = deviceName.substr(0, deviceName.find('/'));
    if (name.empty()) return std::string();
    std::string address = "http://localhost:631/printers/";
    static constexpr char hex[] = "0123456789ABCDEF";
    // Unsigned, so that bytes above 127 index the hex table correctly: a space becomes %20, and a
    // two-byte UTF-8 letter becomes two escapes.
    for (unsigned char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain) {
            address += char(c);
        } else {
            address += '%';
            address += hex[c >> 4];
            address += hex[c & 15];
        }
    }
    return address;
}

int32_t PrintStatusModel::refresh(const PrintStatusFields& fields, uint32_t now, bool writeError) {
    deadline_ = now + kRefreshInterval;
    // Pages before the current one count in full. With 1000 rows a page, page count 3 and row 500
    // this is 2 x 1000 + 500 = 2500; of 5 pages in total that makes a fraction of 0.5. The max
    // keeps a page count of 0 from going negative.
    const int64_t rows = int64_t(fields.printHeight) * std::max<int64_t>(int64_t(fields.pageCount) - 1, 0) +
                         fields.currentRow;
    const int64_t total = int64_t(fields.printHeight) * fields.pageTotal;

    PrintStatusTexts& t = texts_;
    t.stage = fields.statusText;
    t.jobName = fields.jobName;
    t.pageNumber = std::to_string(fields.pageNumber);

    // Unsigned subtraction gives the right span even when the tick counter wrapped since the
    // start.
    const uint32_t elapsed = now - fields.startTicks;
    t.elapsed = minutesSeconds(elapsed / 60000, (elapsed / 1000) % 60);

    double f = total > 0 ? double(rows) / double(total) : 0.0;
    // A state above 0 shows the job as complete whatever the row counters say.
    if (fields.state > 0) f = 1.0;
    t.fraction = f;

    // The 0.001 prevents a division by zero before the first row. 60 seconds at a fraction of 0.5
    // give 60 / 0.501, rounded to 120 seconds in total.
    const int64_t totalSeconds = roundEven(double(elapsed / 1000) / (f + 0.001));
    // Seconds are cut to tens, so 119 seconds read 1:50 and the estimate does not flicker with
    // each refresh.
    t.totalTime = minutesSeconds(uint32_t(totalSeconds / 60), uint32_t(totalSeconds % 60 / 10 * 10));
    const int64_t remaining = std::max<int64_t>(totalSeconds - roundEven(double(totalSeconds) * f), 0);
    // The + 5 puts the text in the middle of its ten-second step: 60 seconds left read 1:05, and
    // the lowest value shown is 0:05.
    t.remaining = minutesSeconds(uint32_t(remaining / 60), uint32_t(remaining % 60 / 10 * 10 + 5));

    t.sent = sizeText(double(fields.bytesSent));
    t.totalSize = sizeText(double(roundEven(double(fields.bytesSent) / (f + 0.001))));
    t.scanline = format("%d / %d", fields.currentRow, fields.printHeight);

    // Rows run down the sheet, so the length printed on this page is the rows
    // over the vertical resolution, and the area that length times the width.
    const uint32_t seconds = std::max<uint32_t>(elapsed / 1000, 1);
    if (fields.resolutionX > 0 && fields.resolutionY > 0) {
        const double length = double(fields.currentRow) / fields.resolutionY;
        const double area = length * double(job_.printWidth) / fields.resolutionX;
        // Inches per second to metres per hour: 0.0254 x 3600 = 91.44. The area factor on the next
        // line is 0.00064516 x 3600, about 2.32258.
        t.throughput = format("%.2f in/sec. %.2f m/hr.", length / seconds, length * 91.44 / seconds);
        t.speed = format("%.2f sq.in/sec. %.2f sq.m/hr.", area / seconds, area * 2.32258 / seconds);
    } else {
        t.throughput.clear();
        t.speed.clear();
    }

    t.statusBar = "Status:  Page " + t.pageNumber + "   Time: " + t.elapsed + "   Remaining: " + t.remaining +
                  "   File Size: " + t.totalSize;
    // Clamped because the row count can pass the expected total.
    t.percent = int32_t(std::clamp<int64_t>(roundEven(100.0 * f), 0, 100));

    int32_t state = fields.state;
    if (state != 0 || writeError) {
        t.animationRunning = false;
    } else {
        // abortMark matters only while the job runs without an error. A write error leaves the
        // returned state as it came in and is shown through errorVisible instead.
        state = abortMark ? 1 : 0;
        t.animationRunning = true;
    }
    t.errorVisible = writeError;
    return state;
}

std::array<uint8_t, 3> PrintStatusModel::previewColour(uint8_t k, uint8_t c, uint8_t m, uint8_t y) {
    const int ink = 255 - k;
    // Amounts to v x k / 255, so black darkens each channel in proportion. With v = 100 and k =
    // 155, ink is 100, the product term is 61, and 100 + 61 - 100 = 61. Without colour ink, v =
    // 255, the result is k itself.
    auto channel = [ink](int v) { return clamp255(v + mulDiv255(255 - v, ink) - ink); };
    return {channel(c), channel(m), channel(y)};
}

std::array<uint8_t, 3> PrintStatusModel::separationColour(SeparationPlane plane, uint8_t v, bool grayscale) {
    if (grayscale) return {v, v, v};
    switch (plane) {
        case SeparationPlane::Cyan: return {v, 255, 255};
        case SeparationPlane::Magenta: return {255, v, 255};
        case SeparationPlane::Yellow: return {255, 255, v};
        case SeparationPlane::Black: return {v, v, v};
        // Runs from (255, 128, 64) at full ink to white at 255: 128 + 127 and 64 + 191 both reach
        // 255.
        case SeparationPlane::Orange: return {255, clamp255(128 + v * 2 / 4), clamp255(64 + v * 3 / 4)};
        case SeparationPlane::Green: return {v, 255, v};
        // full red ink shows red and full blue ink blue, like the other inks
        case SeparationPlane::Red: return {255, v, v};
        case SeparationPlane::Blue: return {v, v, 255};
    }
    return {v, v, v};
}

std::array<uint8_t, 3> PrintStatusModel::graphPen(int32_t plane) {
    static constexpr std::array<Rgb, 8> pens{{
        {0, 0, 0},
        {0, 128, 255},
        {255, 0, 255},
        {255, 255, 0},
        {255, 128, 0},  // orange
        {128, 255, 0},  // green
        {255, 0, 0},
        {0, 0, 255},
    }};
    // A plane number out of range takes the nearest pen rather than reading past the table.
    return pens[std::size_t(std::clamp(plane, 0, 7))];
}

std::span<const uint8_t> PrintStatusModel::plane(std::size_t p) const {
    // A plane that was not supplied comes back as an empty span, which callers treat as no ink.
    return p < planes_.size() ? planes_[p] : std::span<const uint8_t>();
}

bool PrintStatusModel::previewRow(int32_t r, std::span<const std::span<const uint8_t>> planes) {
    const int32_t wp = job_.thumbnailWidth;
    // Rejects a row that repeats the last one or does not fit whole into the thumbnail area. The
    // product is taken in 64 bits so a large row number cannot overflow.
    if (wp < 1 || r < 0 || r == lastPreviewRow_ || int64_t(r) * wp + wp > job_.thumbnailArea) return false;
    const std::size_t count = std::min<std::size_t>(planes.size(), std::size_t(job_.thumbnailPlanes));
    // All planes are checked before anything is stored, so a refused call leaves the model
    // unchanged.
    for (std::size_t p = 0; p < count; ++p)
        if (planes[p].size() < std::size_t(job_.thumbnailArea)) return false;  // not a whole plane
    // Only the spans are kept, not the pixels. Later setter calls read them again, so the caller's
    // planes must stay alive and in place while the model is in use.
    planes_.assign(planes.begin(), planes.begin() + std::ptrdiff_t(count));
    lastPreviewRow_ = r;

    if (r < thumbHeight_) {
        const std::size_t base = std::size_t(r) * std::size_t(wp);
        for (int32_t d = 0; d < wp; ++d) {
            auto value = [&](std::size_t p) -> uint8_t {
                const auto s = plane(p);
                return s.empty() ? uint8_t(255) : s[base + std::size_t(d)];
            };
            preview_.setPixel(d, r, previewColour(value(0), value(1), value(2), value(3)));
        }
    }
    updateSeparation();
    return true;
}

void PrintStatusModel::clearPreview() {
    // Blanks the colour picture only; the last row number, the ink sums, the graph and the
    // separation view stay as they are.
    preview_.fill(kPreviewBlank);
}

void PrintStatusModel::selectSeparation(SeparationPlane plane) {
    separation_ = plane;
    updateSeparation();
}

void PrintStatusModel::setGrayscale(bool on) {
    grayscale_ = on;
    updateSeparation();
}

void PrintStatusModel::setIncludePaper(bool on) {
    includePaper_ = on;
    updateSeparation();
}

// Recounts the ink from the kept planes each time, so it can be called again at will: with no new
// row the sums come out the same and the graph gets no new segment, while gauges, labels and the
// separation view follow the current settings.
void PrintStatusModel::updateSeparation() {
    const int32_t wp = job_.thumbnailWidth;
    if (wp < 1 || lastPreviewRow_ < 0) return;
    const int64_t area = job_.thumbnailArea;

    // Coverage of the rows above the last preview row (n positions).
    previousSums_ = sums_;
    // The last preview row itself is left out, as it is in the separation view below.
    const int64_t n = int64_t(wp) * lastPreviewRow_;
    for (std::size_t p = 0; p < 8; ++p) {
        const auto s = plane(p);
        int64_t sum = 0;
        for (int64_t i = 0; i < n && i < int64_t(s.size()); ++i) sum += 255 - s[std::size_t(i)];
        sums_[p] = sum;
    }
    const int64_t positions = std::max<int64_t>(n, 1);
    // Starts at 1 so that a blank sheet does not divide by zero.
    int64_t m = 1;
    for (int64_t s : sums_) m += s;

    // One segment per plane from the previous update's position to this one's.
    // Each end is a plane's share of all ink at that position, so the start
    // uses the total of the previous update and the segments join up.
    if (n != coveredPositions_) {
        const int64_t w = graph_.width, h = graph_.height;
        // The segment begins one preview row back, and not before the left edge.
        const int64_t from = std::max<int64_t>(positions - wp, 0);
        for (int32_t e = 0; e < 8; ++e) {
            const int32_t x0 = int32_t(w * from / area), x1 = int32_t(w * positions / area);
            // A plane without ink lies on the bottom row, h - 1. Because m is one more than the
            // ink sum, even a plane holding all the ink stays at row 2 or lower.
            const int32_t y0 = int32_t(h - (h - 2) * previousSums_[std::size_t(e)] / previousShare_ - 1);
            const int32_t y1 = int32_t(h - (h - 2) * sums_[std::size_t(e)] / m - 1);
            graph_.drawLine(x0, y0, x1, y1, graphPen(e));
        }
        // Position and ink total are stored together, before m may be changed below, so the next
        // segment starts from the total that belongs to its sums.
        coveredPositions_ = n;
        previousShare_ = m;
    }

    // With paper included the gauges show coverage instead of the share of all ink. A plane with
    // 12750 ink over 100 positions reads 12750 x 100 / 25500 = 50, however much the other planes
    // hold.
    if (includePaper_) m = positions * 255;
    static constexpr std::array<std::size_t, 8> gaugePlane{0, 1, 2, 3, 4, 5, 6, 7};
    for (std::size_t p : gaugePlane) {
        gauges_[p] = int32_t(std::clamp<int64_t>(sums_[p] * 100 / m, 0, 100));
        // The labels show coverage whatever includePaper_ says; the + 1 makes them round down
        // slightly.
        coverageLabels_[p] = std::to_string(sums_[p] * 100 / (positions * 255 + 1)) + " %";
    }

    // The separation view: the selected plane down to the last preview row.
    std::size_t shown = std::size_t(separation_);
    if (shown >= planes_.size()) shown = 0;
    const auto s = plane(shown);
    int64_t inked = 0, drawn = 0;
    for (int32_t y = 0; y < thumbHeight_; ++y) {
        if (y >= lastPreviewRow_ || s.empty()) {
            separationImage_.fillRow(y, kSeparationBlank);
            continue;
        }
        for (int32_t x = 0; x < wp; ++x) {
            const uint8_t v = s[std::size_t(y) * std::size_t(wp) + std::size_t(x)];
            separationImage_.setPixel(x, y, separationColour(separation_, v, grayscale_));
            inked += 255 - v;
            ++drawn;
        }
    }
    // The average ink over the drawn pixels; the + 1 gives 0 % when no row has been drawn.
    separationLabel_ = std::to_string(100 * inked / (255 * drawn + 1)) + " %";
}

}  // namespace vz
