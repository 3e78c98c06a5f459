// The job status record (944 bytes) derived from the settings block for every job:
// its geometry and progress, read by the host through the status exports.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "plugin/driver_state.h"

namespace vz {

namespace job_status_layout {
// Byte offsets into the record. Hosts read some of these places directly, so a field cannot move
// without breaking them.
inline constexpr int kState = 0;
// The size counts the length byte, leaving room for 255 characters.
inline constexpr int kJobName = 4, kJobNameField = 256;
inline constexpr int kStartTicks = 260;
inline constexpr int kPageNumber = 264;
inline constexpr int kBytesSent = 268;
inline constexpr int kCurrentRow = 272;
inline constexpr int kStatusText = 276, kStatusTextField = 256;
inline constexpr int kResolutionX = 532;
inline constexpr int kResolutionY = 536;
inline constexpr int kSheetDotsX = 540;
inline constexpr int kSheetDotsY = 544;
inline constexpr int kSourceWidth = 548;
inline constexpr int kSourceHeight = 552;
inline constexpr int kPrintWidth = 556;
inline constexpr int kPrintHeight = 560;
// Has no accessor; refresh clears it together with the four sizes before it.
inline constexpr int kAlwaysZero = 564;
// A single byte, as is the next one at 569; the following integer starts at 572, so 570 and 571
// belong to no field.
inline constexpr int kAlwaysOne = 568;
inline constexpr int kAlwaysZeroByte = 569;
inline constexpr int kInkSet = 572;
inline constexpr int kLutPlanes = 576;
inline constexpr int kInputMode = 580;
inline constexpr int kDotStyle = 584;
inline constexpr int kAlwaysFour = 588;
inline constexpr int kBitsPerPixel = 592;
// One byte only, although the next field starts four bytes on.
inline constexpr int kErrorDiffusion = 596;
inline constexpr int kNoiseLevel = 600;
inline constexpr int kScreenMode = 604;
inline constexpr int kScreenAngles = 608;
inline constexpr int kPageCount = 672;
inline constexpr int kPageTotal = 676;
inline constexpr int kPrinterIndex = 680;
inline constexpr int kOutputFile = 684, kOutputFileField = 256;
// The last four bytes have no accessor and are reached only through bytes().
inline constexpr int kTail = 940;
inline constexpr int kRecordSize = 944;

// These checks stop the build when a field is moved or resized without its neighbours: the job
// name's 4 + 256 must land on 260.
static_assert(kJobName + kJobNameField == kStartTicks);
static_assert(kStatusText + kStatusTextField == kResolutionX);
// Guards the 20-byte clear in refresh: it must end where the byte at 568 begins.
static_assert(kSourceWidth + 20 == 568);
static_assert(kScreenAngles + 64 == kPageCount);
static_assert(kOutputFile + kOutputFileField == kTail && kTail + 4 == kRecordSize);
// Ties the offsets that the public header also publishes to its constants, so the two cannot drift
// apart.
static_assert(kState == VZ_JS_STATE && kBytesSent == VZ_JS_BYTES_SENT && kCurrentRow == VZ_JS_CURRENT_ROW &&
              kStatusText == VZ_JS_STATUS_TEXT && kPrintWidth == VZ_JS_PRINT_WIDTH &&
              kPrintHeight == VZ_JS_PRINT_HEIGHT && kLutPlanes == VZ_JS_LUT_PLANES &&
              kBitsPerPixel == VZ_JS_BITS_PER_PIXEL && kRecordSize == VZ_JOB_STATUS_SIZE);
}  // namespace job_status_layout

// Owns one record by value, so copying the object takes a snapshot of the whole status. Fields
// with a getter but no setter, such as the resolutions, plane count and bits per pixel, follow the
// settings block through refresh.
class JobStatus {
public:
    static constexpr int kRecordSize = job_status_layout::kRecordSize;
    using Bytes = std::array<uint8_t, kRecordSize>;

    // All zero, so before the first refresh numbers read 0 and the strings have length 0.
    JobStatus() { bytes_.fill(0); }

    const Bytes& bytes() const { return bytes_; }
    // Writing through this reference bypasses the setters, and nothing checks the values or brings
    // derived fields into line.
    Bytes& bytes() { return bytes_; }

    // Starts the record afresh from the settings block at tick `ticks`.
    void refresh(const DriverState& state, uint32_t ticks);

    int32_t state() const;
    void setState(int32_t v);
    std::string jobName() const;
    void setJobName(std::string_view name);
    uint32_t startTicks() const;
    void setStartTicks(uint32_t v);
    int32_t pageNumber() const;
    void setPageNumber(int32_t v);
    int32_t bytesSent() const;
    void setBytesSent(int32_t v);
    int32_t currentRow() const;
    void setCurrentRow(int32_t v);
    std::string statusText() const;
    void setStatusText(std::string_view text);
    int32_t resolutionX() const;
    int32_t resolutionY() const;
    int32_t sheetDotsX() const;
    int32_t sheetDotsY() const;
    int32_t sourceWidth() const;
    void setSourceWidth(int32_t v);
    int32_t sourceHeight() const;
    void setSourceHeight(int32_t v);
    int32_t printWidth() const;
    void setPrintWidth(int32_t v);
    int32_t printHeight() const;
    void setPrintHeight(int32_t v);
    int32_t inkSet() const;
    int32_t lutPlanes() const;
    int32_t inputMode() const;
    void setInputMode(int32_t v);
    int32_t dotStyle() const;
    int32_t bitsPerPixel() const;
    bool errorDiffusion() const;
    int32_t noiseLevel() const;
    int32_t screenMode() const;
    std::array<double, 8> screenAngles() const;
    int32_t pageCount() const;
    // Refresh leaves this count alone, so whoever starts a job has to set it; the page total is
    // put to 1 there.
    void setPageCount(int32_t v);
    int32_t pageTotal() const;
    int32_t printerIndex() const;
    std::string outputFile() const;

private:
    Bytes bytes_;
};

}  // namespace vz
