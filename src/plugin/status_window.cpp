// The job's side of its windows: the status refresh sequence and the spool call.
#include "plugin/status_window.h"

#include <chrono>
#include <thread>

namespace vz {

// Gathers what the model needs into one record, so PrintStatusModel::refresh works from these
// fields and the new state goes back separately through setState.
PrintStatusFields printStatusFields(const JobStatus& status) {
    PrintStatusFields f;
    f.state = status.state();
    f.jobName = status.jobName();
    f.statusText = status.statusText();
    f.pageNumber = status.pageNumber();
    f.startTicks = status.startTicks();
    f.bytesSent = status.bytesSent();
    f.currentRow = status.currentRow();
    f.printHeight = status.printHeight();
    f.pageCount = status.pageCount();
    f.pageTotal = status.pageTotal();
    f.resolutionX = status.resolutionX();
    f.resolutionY = status.resolutionY();
    return f;
}

void PrintStatus::open(const PrintStatusJob& job) {
    if (model_) return;
    // The model comes first because the window is bound to it. Without a display window_ stays
    // null, yet isOpen() is true.
    model_ = std::make_unique<PrintStatusModel>(job);
    window_ = windows_.openPrintStatus(*model_);
    ui_.processMessages();
    model_->setDeadline(clock_.tickCount());
}

void PrintStatus::close() {
    // The window goes before the model it refers to.
    window_.reset();
    model_.reset();
}

void PrintStatus::forceRefresh() {
    if (model_) model_->setDeadline(clock_.tickCount());
}

void PrintStatus::refresh(JobStatus& status, bool writeError) {
    if (!model_ || !window_ || !model_->refreshDue(clock_.tickCount())) return;
    // Set before the pause loop, so paused time counts towards the interval and a refresh after a
    // long pause is due at once.
    model_->setDeadline(clock_.tickCount() + PrintStatusModel::kRefreshInterval);
    while (model_->pauseDown) {
        // Pumping messages lets the window react while the loop waits for Pause to be released;
        // the sleep keeps it from spinning.
        ui_.processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const int32_t state = model_->refresh(printStatusFields(status), clock_.tickCount(), writeError);
    status.setState(state);
    window_->showRefresh();
}

void PrintStatus::previewRow(int32_t r, std::span<const std::span<const uint8_t>> planes) {
    if (!model_ || !window_) return;
    // The window repaints only if the model accepted the row.
    if (model_->previewRow(r, planes)) window_->showPreview();
}

void PrintStatus::clearPreview() {
    if (!model_ || !window_) return;
    model_->clearPreview();
    window_->showPreview();
}

int32_t SpoolPrintJob(const std::string& file, int32_t printerIndex, Spooler& spooler, UserInteraction& ui,
                      WindowFactory& windows) {
    SpoolFileSender sender(spooler, ui);
    std::optional<bool> result = windows.runSpoolWindow(sender, file, printerIndex);
    // Only a missing window leads here. A transfer that failed in the window holds false and is
    // not sent again.
    if (!result) result = sender.run(file, printerIndex);
    return *result ? 1 : 0;
}

}  // namespace vz
