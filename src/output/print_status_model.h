// What the print status window shows, computed without any window: the texts of
// a refresh (times, sizes, throughput, the fraction done), the preview picture
// drawn row by row from the job's thumbnail planes, the separation view, the
// coverage sums with their gauges and the ink usage graph. The window only
// paints what this model holds; the job reads the Pause and Abort flags.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// A picture as plain RGB triplets, row after row, no padding.
struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3

    RgbImage() = default;
    RgbImage(int32_t w, int32_t h, std::array<uint8_t, 3> fill);
    std::array<uint8_t, 3> pixel(int32_t x, int32_t y) const;
    void setPixel(int32_t x, int32_t y, std::array<uint8_t, 3> colour);  // outside: nothing
    void fill(std::array<uint8_t, 3> colour);
    void fillRow(int32_t y, std::array<uint8_t, 3> colour);
    void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::array<uint8_t, 3> colour);
};

// Fixed when the window opens.
struct PrintStatusJob {
    int32_t inkSet = 0;
    int32_t resolutionX = 720;
    int32_t resolutionY = 720;
    int32_t printWidth = 0;   // dots across
    int32_t printHeight = 0;  // rows per page
    int32_t thumbnailWidth = 0;   // Wp
    int32_t thumbnailArea = 0;    // Ap
    int32_t thumbnailPlanes = 4;  // the job's lookup-table planes (4, 6 or 8)
    int32_t printerIndex = 0;     // the queue the job goes to, -1 the default queue
    std::string outputFile;       // not empty when the job is written to a file
};

// The job status fields a refresh reads, copied from the job's record each time.
struct PrintStatusFields {
    int32_t state = 0;
    std::string jobName;
    std::string statusText;
    int32_t pageNumber = 0;
    uint32_t startTicks = 0;
    int32_t bytesSent = 0;
    int32_t currentRow = 0;
    int32_t printHeight = 0;
    int32_t pageCount = 0;
    int32_t pageTotal = 0;
    int32_t resolutionX = 0;
    int32_t resolutionY = 0;
};

// Everything one refresh puts on the window.
struct PrintStatusTexts {
    std::string stage, jobName, pageNumber;
    std::string elapsed, remaining, totalTime;
    std::string sent, totalSize;
    std::string scanline, throughput, speed;
    std::string statusBar;
    double fraction = 0;   // 0..1
    int32_t percent = 0;   // the bar and both gauges
    bool animationRunning = false;
    bool errorVisible = false;
};

// The views of the "View Separations" page, in the order of its radio buttons'
// planes: the value is the thumbnail plane shown.
enum class SeparationPlane : int32_t { Black = 0, Cyan = 1, Magenta = 2, Yellow = 3, Orange = 4, Green = 5, Red = 6, Blue = 7 };

class PrintStatusModel {
public:
    static constexpr uint32_t kRefreshInterval = 250;  // ms between refreshes
    static constexpr int32_t kGraphWidth = 360;
    static constexpr int32_t kGraphHeight = 120;
    static constexpr std::array<uint8_t, 3> kPreviewBlank{240, 240, 240};
    static constexpr std::array<uint8_t, 3> kSeparationBlank{230, 230, 230};

    explicit PrintStatusModel(const PrintStatusJob& job,
                              std::array<uint8_t, 3> gridColour = {212, 208, 200});

    const PrintStatusJob& job() const { return job_; }

    // Texts fixed at open.
    static std::string printerTitle();   // label_printername and the top title
    static std::string productTitle();   // label_printerdesc and the second title
    std::string jobSizeText() const;     // "%.2f x %.2f in."
    std::string resolutionText() const;  // "%d x %d dpi."
    // Whether the radio button of a plane can be chosen for the job's ink set.
    bool separationEnabled(SeparationPlane plane) const;

    // The refresh deadline: due once `now` has reached it (tick counts wrap).
    bool refreshDue(uint32_t now) const { return int32_t(now - deadline_) >= 0; }
    void setDeadline(uint32_t now) { deadline_ = now; }

    // Computes every text and the fraction from the fields at tick `now`, sets
    // the next deadline, and returns the State the job keeps: the field's own
    // when it is not 0 or the output reports a write error, else the abort mark.
    // The caller waits while pauseDown before calling (it pumps messages).
    int32_t refresh(const PrintStatusFields& fields, uint32_t now, bool writeError);
    const PrintStatusTexts& texts() const { return texts_; }

    // Window-owned flags the job reads.
    bool pauseDown = false;
    bool abortMark = false;

    // Row r of the thumbnail from the job's thumbnail planes (each at least Ap
    // bytes, 255 = no ink, already mapped through the inverse ink curves).
    // False, touching nothing, when r is the last preview row or lies outside
    // the thumbnail. Otherwise draws row r of the preview and runs the
    // separation and coverage update.
    bool previewRow(int32_t r, std::span<const std::span<const uint8_t>> planes);
    int32_t lastPreviewRow() const { return lastPreviewRow_; }
    // A new page: the preview picture back to blank (the sums and the last row stay).
    void clearPreview();

    // The separation view's choices; each one redraws the view and the gauges.
    void selectSeparation(SeparationPlane plane);
    void setGrayscale(bool on);
    void setIncludePaper(bool on);
    SeparationPlane separation() const { return separation_; }
    bool grayscale() const { return grayscale_; }
    bool includePaper() const { return includePaper_; }

    // The colour of thumbnail value v (255 = no ink) in the separation view.
    static std::array<uint8_t, 3> separationColour(SeparationPlane plane, uint8_t v, bool grayscale);
    // The preview colour of one thumbnail position from its black, cyan, magenta and yellow values.
    static std::array<uint8_t, 3> previewColour(uint8_t k, uint8_t c, uint8_t m, uint8_t y);
    // The graph pen of a plane.
    static std::array<uint8_t, 3> graphPen(int32_t plane);

    // Pictures (empty when the thumbnail width is below 1).
    const RgbImage& preview() const { return preview_; }
    const RgbImage& separationImage() const { return separationImage_; }
    const RgbImage& graph() const { return graph_; }
    // The coverage: sums per plane, gauges (0..100) and labels ("12 %") in plane order.
    const std::array<int64_t, 8>& coverageSums() const { return sums_; }
    const std::array<int32_t, 8>& gauges() const { return gauges_; }
    const std::array<std::string, 8>& coverageLabels() const { return coverageLabels_; }
    const std::string& separationLabel() const { return separationLabel_; }

    // The time, size and rate texts, shared with the tests.
    static std::string minutesSeconds(uint32_t minutes, uint32_t seconds);  // "%d:%.2d"
    static std::string sizeText(double bytes);  // "1024.00 Kb", "1.00 Mb"
    // The print system's web page of a queue ("name" or "name/instance"), or
    // empty for a name that is no queue name.
    static std::string queueAddress(std::string_view deviceName);

private:
    void updateSeparation();
    std::span<const uint8_t> plane(std::size_t p) const;

    PrintStatusJob job_;
    std::array<uint8_t, 3> gridColour_;
    uint32_t deadline_ = 0;
    PrintStatusTexts texts_;

    int32_t thumbHeight_ = 0;
    int32_t lastPreviewRow_ = -1;
    std::vector<std::span<const uint8_t>> planes_;  // the job's planes of the last preview row
    RgbImage preview_, separationImage_, graph_;
    SeparationPlane separation_ = SeparationPlane::Cyan;
    bool grayscale_ = false;
    bool includePaper_ = false;
    std::array<int64_t, 8> sums_{};
    std::array<int64_t, 8> previousSums_{};
    int64_t coveredPositions_ = 0;  // n of the last coverage update
    int64_t previousShare_ = 1;     // m of the last coverage update
    std::array<int32_t, 8> gauges_{};
    std::array<std::string, 8> coverageLabels_;
    std::string separationLabel_ = "0 %";
};

}  // namespace vz
