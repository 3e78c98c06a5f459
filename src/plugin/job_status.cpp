/*
 * Fills the job status record from the settings block at the start of a job and gives typed access
 * to its fields. The byte array is the only state: each getter decodes its field afresh and each
 * setter writes straight into it, so a host reading the bytes sees a change at once. Refresh comes
 * first, then the job sets its geometry and progress, because refresh clears both.
 */
#include "plugin/job_status.h"

#include <cstring>

#include "platform/byte_io.h"
#include "platform/short_string.h"

namespace vz {

using namespace job_status_layout;

// Later edits of the settings block do not reach the record until the next refresh. The job name,
// the page count and the tail are not written here and keep what they hold.
void JobStatus::refresh(const DriverState& s, uint32_t ticks) {
    setState(0);
    setStartTicks(ticks);
    setBytesSent(0);
    setCurrentRow(0);
    setPageNumber(0);
    setStatusText("Initializing Printjob...");
    writeI32(&bytes_[kResolutionX], s.resolutionX());
    writeI32(&bytes_[kResolutionY], s.resolutionY());
    // Resolution times a fixed 210 across and 297 down, whatever media size the settings hold: 720
    // x 720 gives 151200 x 213840. The product is unsigned, so an absurd resolution from the host
    // wraps instead of overflowing a signed integer.
    writeI32(&bytes_[kSheetDotsX], int32_t(uint32_t(s.resolutionX()) * 210u));
    writeI32(&bytes_[kSheetDotsY], int32_t(uint32_t(s.resolutionY()) * 297u));
    // Twenty bytes clear five integers in one go, source width and height, print width and height
    // and the one at 564, and stop just short of the byte at 568 set next.
    std::memset(&bytes_[kSourceWidth], 0, 20);
    bytes_[kAlwaysOne] = 1;
    bytes_[kAlwaysZeroByte] = 0;
    writeI32(&bytes_[kInkSet], s.inkSet());
    writeI32(&bytes_[kDotStyle], s.dotStyle());
    writeI32(&bytes_[kInputMode], 1);
    writeI32(&bytes_[kPageTotal], 1);
    writeI32(&bytes_[kAlwaysFour], 4);
    // Only screen mode 0 turns this on; any other value, negative ones included, turns it off.
    bytes_[kErrorDiffusion] = s.screenMode() == 0 ? 1 : 0;
    writeI32(&bytes_[kNoiseLevel], s.noiseLevel());
    writeI32(&bytes_[kScreenMode], s.screenMode());
    // Eight doubles copied as raw bytes, so the angles arrive bit for bit without being decoded.
    std::memcpy(&bytes_[kScreenAngles], &s.bytes()[driver_state_layout::kScreenAngles], 64);
    writeI32(&bytes_[kPrinterIndex], s.printerIndex());
    // The whole field goes over, length byte and any leftover bytes behind the text included. Both
    // fields must stay 256 bytes wide; the unqualified names are this record's.
    std::memcpy(&bytes_[kOutputFile], &s.bytes()[driver_state_layout::kOutputFile], kOutputFileField);
    int32_t inkSet = s.inkSet();
    // Ink sets 1 and 3 give six planes, any other value four.
    writeI32(&bytes_[kLutPlanes], inkSet == 1 || inkSet == 3 ? 6 : 4);
    int32_t dotStyle = s.dotStyle();
    // Dot styles 3, 4 and 5 take two bits; 2, 6 or an unknown value takes one.
    writeI32(&bytes_[kBitsPerPixel], dotStyle >= 3 && dotStyle <= 5 ? 2 : 1);
}

int32_t JobStatus::state() const { return readI32(&bytes_[kState]); }
void JobStatus::setState(int32_t v) { writeI32(&bytes_[kState], v); }
std::string JobStatus::jobName() const { return readShortString(&bytes_[kJobName], kJobNameField); }
void JobStatus::setJobName(std::string_view name) { writeShortString(&bytes_[kJobName], kJobNameField, name); }
uint32_t JobStatus::startTicks() const { return readU32(&bytes_[kStartTicks]); }
void JobStatus::setStartTicks(uint32_t v) { writeU32(&bytes_[kStartTicks], v); }
int32_t JobStatus::pageNumber() const { return readI32(&bytes_[kPageNumber]); }
void JobStatus::setPageNumber(int32_t v) { writeI32(&bytes_[kPageNumber], v); }
int32_t JobStatus::bytesSent() const { return readI32(&bytes_[kBytesSent]); }
void JobStatus::setBytesSent(int32_t v) { writeI32(&bytes_[kBytesSent], v); }
int32_t JobStatus::currentRow() const { return readI32(&bytes_[kCurrentRow]); }
void JobStatus::setCurrentRow(int32_t v) { writeI32(&bytes_[kCurrentRow], v); }
std::string JobStatus::statusText() const { return readShortString(&bytes_[kStatusText], kStatusTextField); }
void JobStatus::setStatusText(std::string_view text) {
    writeShortString(&bytes_[kStatusText], kStatusTextField, text);
}
int32_t JobStatus::resolutionX() const { return readI32(&bytes_[kResolutionX]); }
int32_t JobStatus::resolutionY() const { return readI32(&bytes_[kResolutionY]); }
int32_t JobStatus::sheetDotsX() const { return readI32(&bytes_[kSheetDotsX]); }
int32_t JobStatus::sheetDotsY() const { return readI32(&bytes_[kSheetDotsY]); }
int32_t JobStatus::sourceWidth() const { return readI32(&bytes_[kSourceWidth]); }
// Set after refresh, which puts the source and print sizes back to 0.
void JobStatus::setSourceWidth(int32_t v) { writeI32(&bytes_[kSourceWidth], v); }
int32_t JobStatus::sourceHeight() const { return readI32(&bytes_[kSourceHeight]); }
void JobStatus::setSourceHeight(int32_t v) { writeI32(&bytes_[kSourceHeight], v); }
int32_t JobStatus::printWidth() const { return readI32(&bytes_[kPrintWidth]); }
void JobStatus::setPrintWidth(int32_t v) { writeI32(&bytes_[kPrintWidth], v); }
int32_t JobStatus::printHeight() const { return readI32(&bytes_[kPrintHeight]); }
void JobStatus::setPrintHeight(int32_t v) { writeI32(&bytes_[kPrintHeight], v); }
int32_t JobStatus::inkSet() const { return readI32(&bytes_[kInkSet]); }
int32_t JobStatus::lutPlanes() const { return readI32(&bytes_[kLutPlanes]); }
int32_t JobStatus::inputMode() const { return readI32(&bytes_[kInputMode]); }
void JobStatus::setInputMode(int32_t v) { writeI32(&bytes_[kInputMode], v); }
int32_t JobStatus::dotStyle() const { return readI32(&bytes_[kDotStyle]); }
int32_t JobStatus::bitsPerPixel() const { return readI32(&bytes_[kBitsPerPixel]); }
// Any non-zero byte counts as true, though refresh writes only 0 or 1.
bool JobStatus::errorDiffusion() const { return bytes_[kErrorDiffusion] != 0; }
int32_t JobStatus::noiseLevel() const { return readI32(&bytes_[kNoiseLevel]); }
int32_t JobStatus::screenMode() const { return readI32(&bytes_[kScreenMode]); }
std::array<double, 8> JobStatus::screenAngles() const {
    std::array<double, 8> a;
    // The last angle starts at 608 + 56 = 664 and ends at 672, where the page count begins.
    for (int i = 0; i < 8; ++i) a[i] = readF64(&bytes_[kScreenAngles + 8 * i]);
    return a;
}
int32_t JobStatus::pageCount() const { return readI32(&bytes_[kPageCount]); }
void JobStatus::setPageCount(int32_t v) { writeI32(&bytes_[kPageCount], v); }
int32_t JobStatus::pageTotal() const { return readI32(&bytes_[kPageTotal]); }
int32_t JobStatus::printerIndex() const { return readI32(&bytes_[kPrinterIndex]); }
std::string JobStatus::outputFile() const { return readShortString(&bytes_[kOutputFile], kOutputFileField); }

}  // namespace vz
