// Creating the job's Qt windows.
#include "ui/qt_window_factory.h"

#include "ui/print_status_window.h"
#include "ui/spool_file_window.h"

namespace vz {

std::unique_ptr<PrintStatusWindow> QtWindowFactory::openPrintStatus(PrintStatusModel& model) {
    if (!ui_.guiAvailable()) return nullptr;
    return std::make_unique<QtPrintStatusWindow>(model, ui_, spooler_, shell_, ui_.ownerWidget());
}

std::optional<bool> QtWindowFactory::runSpoolWindow(SpoolFileSender& sender, const std::string& file,
                                                    int32_t printerIndex) {
    if (!ui_.guiAvailable()) return std::nullopt;
    SpoolFileWindow window(sender, file, printerIndex, ui_.ownerWidget());
    window.exec();
    return window.result();
}

std::optional<bool> QtWindowFactory::runGmaPreview(GmaPreviewSession& session) {
    if (!ui_.guiAvailable()) return std::nullopt;
    GmaPreviewWindow window(session, gmaPreviewHooks, shell_, {&colordProfile_, &x11Profile_}, ui_.ownerWidget());
    return window.exec() == QDialog::Accepted;
}

}  // namespace vz
