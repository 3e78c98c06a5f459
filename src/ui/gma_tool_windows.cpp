#include "ui/gma_tool_windows.h"

#include "ui/black_generation_editor.h"
#include "ui/gma_editor_window.h"
#include "ui/gma_window_pictures.h"
#include "ui/sample_print_wizard.h"

namespace vz {

GmaWindowList& GmaToolWindows::list(QWidget* parent) {
    if (!list_) {
        GmaWindowListHooks hooks;
        hooks.selectRecord = [this](const GmaRecord& record) {
            if (preview_) preview_->initialiseFromWindow(record);
        };
        hooks.raisePreview = [this] {
            if (!preview_) return;
            preview_->raise();
            preview_->activateWindow();
        };
        hooks.addAllPresets = [this] {
            if (preview_) preview_->addAll();
        };
        hooks.printSamples = [this] { samples(list_); };
        list_ = new GmaWindowList(session_.engine, session_.ui, session_.programFolder, std::move(hooks), parent);
    }
    list_->show();
    list_->raise();
    return *list_;
}

void GmaToolWindows::samples(QWidget* parent) {
    std::vector<GmaRecord> records;
    if (list_) records = list_->visibleRecords();
    if (records.empty() && preview_) {
        preview_->addAll();
        if (list_) records = list_->visibleRecords();
    }
    if (records.empty()) {
        session_.ui.messageBox("There are no GMA windows to print: the profile has no prepared adjustments.",
                               "Print GMA Samples", MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    const std::filesystem::path file = nextSampleFileName(session_.programFolder);
    SamplePrintRun run{session_.engine, session_.ui,           shell_,
                       session_.hostAction, std::move(records), file.string(),
                       session_.pageWidth,  session_.programFolder};
    if (runSamplePrintWizard(parent, std::move(run)) && list_) list_->saveWindows(file);
}

GmaPreviewHooks GmaToolWindows::hooks() {
    GmaPreviewHooks h;
    h.editor = [this](QWidget* parent, GmaPreviewSession& session) {
        runGmaEditor(parent, {session.engine, session.ui, shell_, session.engine.profilePath(), std::nullopt});
    };
    h.windowList = [this](QWidget* parent) { list(parent); };
    h.addWindow = [this](QWidget* parent, const Bitmap& render, const GmaRecord& record, const std::string& title,
                         bool) { list(parent).addWindow(record, title, toQImage(render.raw()), true); };
    h.windowCount = [this] { return list_ ? int(list_->windows().size()) : 0; };
    h.clearWindows = [this] {
        if (list_) list_->destroyAllWindows();
    };
    h.cascadeWindows = [this] {
        if (list_) list_->cascade();
    };
    h.graph = [this](QWidget* parent, int node) {
        if (!graph_) graph_ = new ColourGraphWindow(session_.engine, parent);
        graph_->setSelectedNode(node);
        graph_->show();
        graph_->raise();
    };
    h.graphNode = [this](int node) {
        if (graph_ && graph_->isVisible()) graph_->setSelectedNode(node);
    };
    h.samples = [this](QWidget* parent) { samples(parent); };
    h.blackGeneration = [this](QWidget* parent) { return runBlackGenerationEditor(parent, session_.engine); };
    return h;
}

}  // namespace vz
