/*
 * Holds a set of gamut-mapping variants as small windows on a dark panel, where they can be
 * arranged, saved, reloaded and sent to print. Every window enters through addWindow(), which
 * wires its callbacks to the preview hooks, and stays in windows_ until destroyAllWindows().
 * Closing one merely hides it, so saving, tiling and snapping go through visibleWindows(). The
 * engine's working record is borrowed for each render and put back afterwards.
 */
#include "ui/gma_window_list.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "colour/gma_section.h"
#include "ui/gma_window_pictures.h"

namespace vz {
namespace {

constexpr const char* kFilter = "Gamut Mapping Windows (*.gmw)";

}  // namespace

GmaWindowList::GmaWindowList(ColourEngine& engine, UserInteraction& ui, std::filesystem::path fileFolder,
                             GmaWindowListHooks hooks, QWidget* parent)
    : QMainWindow(parent, Qt::Window), engine_(engine), ui_(ui), fileFolder_(std::move(fileFolder)),
      hooks_(std::move(hooks)) {
    setWindowTitle("GMA Window List");
    setObjectName("gmaWindowList");
    panel_ = new QWidget(this);
    panel_->setObjectName("panel");
    panel_->setAutoFillBackground(true);
    QPalette p = panel_->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Dark));
    panel_->setPalette(p);
    setCentralWidget(panel_);

    auto* tools = addToolBar("Tools");
    tools->setObjectName("toolbar");
    // Short captions so that the whole bar fits; the hints give the full names.
    auto tool = [&](const char* name, const char* caption, const char* hint, auto act) {
        QAction* a = tools->addAction(QString::fromUtf8(caption));
        a->setObjectName(name);
        a->setToolTip(QString::fromUtf8(hint));
        connect(a, &QAction::triggered, this, act);
        return a;
    };
    auto saveAs = [this] {
        QString file = QFileDialog::getSaveFileName(this, "Save Gamut Mapping Windows",
                                                    QString::fromStdString(fileFolder_.string()), kFilter);
        // An empty name means the dialog was cancelled. The ending is compared without regard to
        // case, so "set" becomes "set.gmw" and "SET.GMW" stays as it is.
        if (file.isEmpty()) return;
        if (!file.endsWith(".gmw", Qt::CaseInsensitive)) file += ".gmw";
        saveWindows(file.toStdString());
    };
    auto open = [this] {
        QString file = QFileDialog::getOpenFileName(this, "Open Gamut Mapping Windows",
                                                    QString::fromStdString(fileFolder_.string()), kFilter);
        if (!file.isEmpty()) readWindows(file.toStdString());
    };
    auto printSamples = [this] {
        if (hooks_.printSamples) hooks_.printSamples();
    };
    tool("clearAll", "Clear All", "Clear All Windows", [this] { closeAllWindows(); });
    openTool_ = tool("openList", "Open", "Open Window List", open);
    saveTool_ = tool("saveWindows", "Save", "Save Current Windows", saveAs);
    // What the preview does for the list is offered only with a preview behind it.
    tool("addAllPresets", "Presets", "Add all Presets", [this] {
        if (hooks_.addAllPresets) hooks_.addAllPresets();
    })->setEnabled(bool(hooks_.addAllPresets));
    tool("editCurrent", "Edit", "Edit Current", [this] {
        if (hooks_.raisePreview) hooks_.raisePreview();
    })->setEnabled(bool(hooks_.raisePreview));
    tool("printSamples", "Print", "Print Samples", printSamples)->setEnabled(bool(hooks_.printSamples));
    tool("tile", "Tile", "Tile Windows", [this] { tile(); });
    tool("cascade", "Cascade", "Cascade Windows", [this] { cascade(); });
    tool("large", "Large", "Large Windows", [this] { switchViews(false); });
    tool("small", "Small", "Small Windows", [this] { switchViews(true); });

    QMenu* fileMenu = menuBar()->addMenu("&File");
    fileMenu->addAction("Close All Windows", this, [this] { closeAllWindows(); });
    fileMenu->addAction("Open List of Window", this, open);
    fileMenu->addAction("Save Current Windows", this, saveAs);
    fileMenu->addAction("Print Samples", this, printSamples)->setEnabled(bool(hooks_.printSamples));
    fileMenu->addSeparator();
    fileMenu->addAction("Close List", this, [this] { close(); });
    QMenu* windowMenu = menuBar()->addMenu("&Windows");
    windowMenu->addAction("Tile Windows", this, [this] { tile(); });
    windowMenu->addAction("Cascade Windows", this, [this] { cascade(); });
    windowMenu->addAction("Large Windows", this, [this] { switchViews(false); });
    windowMenu->addAction("Small Windows", this, [this] { switchViews(true); });

    items_ = new QLabel(this);
    items_->setObjectName("items");
    lastClicked_ = new QLabel(this);
    lastClicked_->setObjectName("lastClicked");
    statusBar()->addWidget(items_);
    statusBar()->addWidget(lastClicked_, 1);
    resize(720, 520);
    // Needs the label and tool actions made above, and the width just set.
    countRefresh();
}

// The GMA windows are children of panel_, which Qt deletes along with the list, so windows_ needs
// no cleanup here.
GmaWindowList::~GmaWindowList() = default;

// The folder is left out both of what goes into a window file and of the comparison on reading:
// "/a/coated.icc" gives "coated.icc".
std::string GmaWindowList::profileFileName() const {
    return std::filesystem::path(engine_.profilePath()).filename().string();
}

QImage GmaWindowList::renderWith(const GmaRecord& record, bool mapping) {
    // Taken by value, because the next line replaces the engine's record. The render has to be
    // finished before the copy is put back, or it would show the wrong settings.
    const GmaRecord working = engine_.workingGma();
    engine_.SetWorkingGma(record);
    if (!mapping) engine_.RemapSoftProof(false);
    Bitmap render = engine_.softProof().renderDisplay(0, 0);
    engine_.SetWorkingGma(working);
    // Without a bitmap the picture is null; GmaWindow then measures it as 0 by 0 and comes out 120
    // by 26.
    return render ? toQImage(render.raw()) : QImage();
}

GmaWindow* GmaWindowList::addWindow(const GmaRecord& record, const std::string& title, const QImage& picture,
                                    bool small) {
    auto* window = new GmaWindow(record, title, picture, panel_);
    window->setSmallView(small);
    window->onSelect = [this](GmaWindow& w) {
        lastClicked_->setText(QString::fromStdString(w.title()));
        if (hooks_.selectRecord) hooks_.selectRecord(w.record());
    };
    window->onEdit = [this](GmaWindow&) {
        if (hooks_.raisePreview) hooks_.raisePreview();
    };
    // Asked at each step of a drag, so it sees the other windows where they are now. The window
    // itself is left out, or it would find its own edges to snap to.
    window->neighbours = [this](const GmaWindow& self) {
        std::vector<WindowRect> others;
        for (GmaWindow* w : visibleWindows())
            if (w != &self) others.push_back({w->x(), w->y(), w->width(), w->height()});
        return others;
    };
    windows_.push_back(window);
    // Has to precede the move, since it works out the offset at which this window is placed.
    countRefresh();
    window->move(cascadeOffset_, cascadeOffset_);
    // A child added to a panel already on screen stays hidden until shown, and visibleWindows()
    // would pass over it.
    window->show();
    return window;
}

std::vector<GmaWindow*> GmaWindowList::visibleWindows() const {
    std::vector<GmaWindow*> shown;
    // isHidden() tells whether this window itself was hidden. isVisible() would be false for all
    // of them while the list is off screen, leaving nothing to save or print.
    for (GmaWindow* w : windows_)
        if (!w->isHidden()) shown.push_back(w);
    return shown;
}

std::vector<GmaRecord> GmaWindowList::visibleRecords() const {
    std::vector<GmaRecord> records;
    for (GmaWindow* w : visibleWindows()) records.push_back(w->record());
    return records;
}

// Each new offset builds on the last one, so this runs after every change to the number of
// windows.
void GmaWindowList::countRefresh() {
    cascadeOffset_ = NextCascadeOffset(cascadeOffset_, int(windows_.size()), width());
    items_->setText(QString("Items: %1").arg(windows_.size()));
    openTool_->setEnabled(!windows_.empty());
    saveTool_->setEnabled(!windows_.empty());
}

void GmaWindowList::destroyAllWindows() {
    // Hidden windows go too. The pointers are cleared at once because other methods walk them. No
    // window's own callback may lead here, as the window would be deleted while still running it.
    for (GmaWindow* w : windows_) delete w;
    windows_.clear();
    countRefresh();  // the next window starts at the top left again
}

void GmaWindowList::closeAllWindows() {
    if (windows_.empty()) {
        ui_.messageBox("No Windows to Close!", "GMA Window List", MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    if (ui_.messageBox("Are you sure you want to close current windows?", "GMA Window List", MessageButtons::YesNo,
                       MessageIcon::Question) == MessageAnswer::Yes) {
        destroyAllWindows();
    }
}

// An Error ends in a message and is not passed on, so the caller cannot tell whether the file was
// written.
void GmaWindowList::saveWindows(const std::filesystem::path& file) {
    try {
        WriteGmaWindowFile(file, visibleRecords(), profileFileName());
    } catch (const Error& e) {
        ui_.messageBox(e.what(), "GMA Window List", MessageButtons::Ok, MessageIcon::Error);
    }
}

// The file is read and checked before the present windows are destroyed, so an unreadable or empty
// one leaves them in place. A different profile name brings just a message: the records are loaded
// all the same and rendered with the profile in use.
void GmaWindowList::readWindows(const std::filesystem::path& file) {
    const GmaRecord working = engine_.workingGma();
    GmaWindowFile read;
    try {
        read = ReadGmaWindowFile(file, working);
    } catch (const Error& e) {
        ui_.messageBox(e.what(), "GMA Window List", MessageButtons::Ok, MessageIcon::Error);
        return;
    }
    if (read.count <= 0) {
        ui_.messageBox("This file does not contain any GMA Windows", "GMA Window List", MessageButtons::Ok,
                       MessageIcon::Warning);
        return;
    }
    const std::string mismatch = ProfileMismatchText(read.profileName, profileFileName());
    if (!mismatch.empty()) ui_.messageBox(mismatch, "GMA Window List", MessageButtons::Ok, MessageIcon::Error);
    destroyAllWindows();
    for (const GmaRecord& record : read.records) addWindow(record, record.desc, renderWith(record, true), true);
    engine_.SetWorkingGma(working);
    tile();
}

void GmaWindowList::tile() {
    std::vector<GmaWindow*> shown = visibleWindows();
    std::vector<WindowRect> sizes;
    for (GmaWindow* w : shown) sizes.push_back({0, 0, w->width(), w->height()});
    // The result is read with the indices of shown, so it must hold one rectangle per size in the
    // same order.
    std::vector<WindowRect> placed = TileWindows(sizes, panel_->width());
    for (std::size_t k = 0; k < shown.size(); ++k) shown[k]->move(placed[k].x, placed[k].y);
    cascadeOffset_ = 0;
}

void GmaWindowList::cascade() {
    std::vector<GmaWindow*> shown = visibleWindows();
    // Raising each in turn puts later windows on top: the third sits at 100, 100 above the second
    // at 50, 50.
    for (std::size_t k = 0; k < shown.size(); ++k) {
        shown[k]->move(50 * int(k), 50 * int(k));
        shown[k]->raise();
    }
    cascadeOffset_ = 0;
}

void GmaWindowList::switchViews(bool small) {
    // Hidden windows are switched too, which does not show them; those already in the wanted view
    // are spared the scaling. Their sizes change, so tiling follows.
    for (GmaWindow* w : windows_)
        if (w->smallView() != small) w->setSmallView(small);
    tile();
}

void GmaWindowList::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The layout depends on the panel's width, so each resize tiles again and gives up a cascade
    // or places chosen by hand.
    tile();
}

}  // namespace vz
