#include "ui/gma_tool_windows.h"

#include <QScreen>
#include <algorithm>

#include "platform/folders.h"
#include "ui/black_generation_editor.h"
#include "ui/gma_editor_window.h"
#include "ui/gma_window_pictures.h"
#include "ui/sample_print_wizard.h"

namespace vz {

namespace {

// A tool window beside the soft-proof window, narrowed to the room there (not
// below 320 pixels) and kept on the screen, so that it does not cover the
// picture where the screen allows. The window list takes the side with more
// room, the colour graph the other one when it fits there.
void placeBeside(QWidget& tool, QWidget* owner, bool otherSide) {
    if (owner == nullptr || owner->screen() == nullptr) return;
    const QRect o = owner->window()->frameGeometry();
    const QRect screen = owner->screen()->availableGeometry();
    const int right = screen.right() - o.right(), left = o.left() - screen.left();
    bool toRight = right >= left;
    if (otherSide && std::min(right, left) >= std::min(tool.width(), 320)) toRight = !toRight;
    // On a screen from 0 to 1919 with the owner from 100 to 1299, 620 pixels are free on the right
    // and 100 on the left: a list 720 wide is cut to 620 and put at 1300. A graph 380 wide goes
    // right too, since 100 is below 320.
    const int width = std::min(tool.width(), std::max(toRight ? right : left, 320));
    tool.resize(width, tool.height());
    const int x = toRight ? std::min(o.right() + 1, screen.right() + 1 - width) : std::max(screen.left(), o.left() - width);
    // std::clamp needs a lower bound not above the upper one; the inner max ensures that and puts
    // a tool taller than the screen at its top edge.
    tool.move(x, std::clamp(o.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - tool.height())));
}

// Where the window files of the sample prints go and the list's file dialogs
// start: the user's own data folder, since the installation folder is not
// writable on an installed system.
std::filesystem::path windowFileFolder() { return Folders::fromSystem().userDataFolder; }

}  // namespace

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
        list_ = new GmaWindowList(session_.engine, session_.ui, windowFileFolder(), std::move(hooks), parent);
        placeBeside(*list_, parent, false);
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
    const std::filesystem::path folder = windowFileFolder();
    std::error_code ignored;  // a folder that cannot be made: saving the windows reports it
    std::filesystem::create_directories(folder, ignored);
    const std::filesystem::path file = nextSampleFileName(folder);
    SamplePrintRun run{session_.engine, session_.ui,           shell_,
                       session_.hostAction, std::move(records), file.string(),
                       session_.pageWidth,  folder};
    if (runSamplePrintWizard(parent, std::move(run)) && list_) list_->saveWindows(file);
}

GmaPreviewHooks GmaToolWindows::hooks() {
    GmaPreviewHooks h;
    h.editor = [this](QWidget* parent, GmaPreviewSession& session) {
        runGmaEditor(parent, {session.engine, session.ui, shell_, session.engine.profilePath(), std::nullopt});
    };
    h.windowList = [this](QWidget* parent) { list(parent); };
    // The last argument goes unused, because GmaWindow itself disables "Edit" for a record with a
    // negative method.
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
        if (!graph_) {
            graph_ = new ColourGraphWindow(session_.engine, parent);
            placeBeside(*graph_, parent, true);
        }
        // graphNode passes over a hidden graph, so the node is set here before the graph is shown
        // again.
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
