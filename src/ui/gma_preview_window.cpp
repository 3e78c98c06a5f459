// Layout and behaviour of the soft-proof window.
#include "ui/gma_preview_window.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "colour/gamut_boundary_query.h"
#include "colour/gma_section.h"
#include "platform/ini_file.h"
#include "ui/monitor_setup_dialog.h"

namespace vz {

// A control that paints through a function and reports clicks and hovering.
class PaintBox final : public QWidget {
public:
    // Each of the three functions may stay unset, and the event handlers skip an unset one, so a
    // box without a click function simply ignores the mouse. The functions receive the box's
    // present size, which can be larger than the minimum given here.
    PaintBox(const char* name, QSize size, QWidget* parent) : QWidget(parent), size_(size) {
        setObjectName(name);
        setMinimumSize(size);
        // Without mouse tracking Qt sends move events only while a button is held, and hover would
        // not run for a plain pointer movement.
        setMouseTracking(true);
    }
    std::function<void(QPainter&, QSize)> paint;
    std::function<void(QPoint, QSize)> click;
    std::function<void(QPoint, QSize)> hover;
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (paint) paint(p, size());
    }
    void mousePressEvent(QMouseEvent* e) override {
        // The position is relative to the box's top left corner, in the same coordinates as the
        // size passed with it, so the receiver can scale one by the other.
        if (click && e->button() == Qt::LeftButton) click(e->position().toPoint(), size());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (hover) hover(e->position().toPoint(), size());
    }

private:
    QSize size_;
};

namespace {

constexpr double kPi = std::numbers::pi;
constexpr const char* kTitle = "Soft Proof Virtual Printout Window V1.0";

QColor qcolour(PaletteColour c) { return QColor(c.red, c.green, c.blue); }

// Copies a three-byte bitmap into a 32-bit image. The bytes of a pixel are stored blue, green,
// red, so pixel x has its red at 3 * x + 2. No colour conversion takes place: thumbnailPrint
// relies on that to pass L*a*b* codes through unchanged.
QImage toImage(const Bitmap& b) {
    QImage image(b.width(), b.height(), QImage::Format_RGB32);
    for (int32_t y = 0; y < b.height(); ++y) {
        const uint8_t* row = b.row(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t x = 0; x < b.width(); ++x) out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    return image;
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent, const char* hint = nullptr) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // In a QDialog push buttons are auto-default unless told otherwise, and Enter would then press
    // one of them. With this off, Enter does not set off a command by accident.
    b->setAutoDefault(false);
    if (hint) b->setToolTip(hint);
    return b;
}

QSlider* slider(const char* name, int minimum, int maximum, QWidget* parent) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(minimum, maximum);
    return s;
}

// Rounds to the nearest whole number, with halves going to the even neighbour in the default
// rounding mode: 2.5 gives 2 and 3.5 gives 4.
int nint(double v) { return int(std::nearbyint(v)); }

}  // namespace

// Builds the controls first and fills them last. The closing calls to fillPresets, showPage and
// initialise reach the preset list, the pages, the status labels and the paint boxes, so they must
// stay behind the code that creates these. The widgets have the dialog or one of its children as
// parent and are deleted with it.
GmaPreviewWindow::GmaPreviewWindow(GmaPreviewSession& session, GmaPreviewHooks hooks, Shell& shell,
                                   std::vector<DisplayProfileSource*> displayProfiles, QWidget* parent)
    : QDialog(parent),
      session_(session),
      engine_(session.engine),
      hooks_(std::move(hooks)),
      shell_(shell),
      displayProfiles_(std::move(displayProfiles)) {
    setObjectName("FPREVIEWGMA");
    setWindowTitle(kTitle);
    setModal(true);

    // The picture with its description, the preset list and the quick buttons.
    description_ = new QLabel(this);
    description_->setObjectName("labelDesc");
    picture_ = new PaintBox("imagePreview", {340, 340}, this);
    picture_->paint = [this](QPainter& p, QSize s) { paintPicture(p, s); };
    picture_->click = [this](QPoint at, QSize) { clickPicture(at.x(), at.y()); };
    // Uses the same test as clickPicture, so the hand appears exactly where a click would pick a
    // colour.
    picture_->hover = [this](QPoint at, QSize s) {
        const bool over = pictureColourAt(engine_.softProof(), s.width(), s.height(), at.x(), at.y()).has_value();
        picture_->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
    };
    presetList_ = new QComboBox(this);
    presetList_->setObjectName("comboPresets");
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // afterLoad can return the list to item 0 without loading a preset again. Item 0 is the
    // caption line and loads nothing.
    connect(presetList_, &QComboBox::activated, this, [this](int item) {
        if (item > 0) choosePreset(item);
    });
    const char* quickHints[] = {"Select Default GMA", "Select Accurate GMA", "Select Saturation GMA", "Select Photo GMA"};
    const char* quickNames[] = {"buttonDefault", "buttonAccurate", "buttonSaturation", "buttonPhoto"};
    const char* quickCaptions[] = {"D", "A", "S", "P"};
    auto* quickRow = new QHBoxLayout;
    // The position of the button is also the intent number handed to quickSelect, so captions,
    // names, hints and numbers must keep the same order.
    for (int i = 0; i < 4; ++i) {
        quick_[i] = button(quickCaptions[i], quickNames[i], this, quickHints[i]);
        quick_[i]->setFixedWidth(28);
        connect(quick_[i], &QPushButton::clicked, this, [this, i] { quickSelect(i); });
        quickRow->addWidget(quick_[i]);
    }
    quickRow->addWidget(presetList_, 1);

    // Buttons under the picture.
    addButton_ = button("Add", "buttonAdd", this);
    auto* original = button("Original", "buttonOriginal", this);
    auto* list = button("List", "buttonList", this);
    auto* thumbnail = button("Thumbnail", "buttonThumbnail", this, "Print a small preview of the current settings");
    auto* graph = button("Graph", "buttonGraph", this, "Show Graph of current Settings");
    auto* addAllButton = button("Add All", "buttonAddAll", this);
    auto* samples = button("Samples", "buttonSamples", this);
    auto* openButton = button("Open GMA", "buttonOpen", this);
    auto* saveButton = button("Save GMA", "buttonSave", this);
    auto* calibrationButton = button("Calibration", "buttonCalibration", this);
    auto* ucr = button("UCR / GCR", "buttonUcr", this);
    auto* advancedButton = button("Advanced", "buttonAdvanced", this);
    auto* makeDefaultButton = button("Make Default", "buttonMakeDefault", this);
    auto* acceptButton = button("Accept", "buttonAccept", this);
    auto* cancelButton = button("Cancel", "buttonCancel", this);
    const char* pageNames[] = {"Image", "DavevEZUZ", "Options"};
    for (int i = 0; i < 3; ++i) {
        pageButtons_[i] = button(pageNames[i], pageNames[i], this);
        pageButtons_[i]->setCheckable(true);
        connect(pageButtons_[i], &QPushButton::clicked, this, [this, i] { showPage(i); });
    }
    // Both hooks are needed together, because add() numbers the description with the window count
    // before it opens the window. A command whose hook is empty gets a hidden button, and the
    // handlers below that call a hook directly rely on this.
    const bool windows = bool(hooks_.addWindow) && bool(hooks_.windowCount);
    addButton_->setVisible(windows);
    original->setVisible(windows);
    addAllButton->setVisible(windows && hooks_.clearWindows && hooks_.cascadeWindows);
    list->setVisible(bool(hooks_.windowList));
    graph->setVisible(bool(hooks_.graph));
    samples->setVisible(bool(hooks_.samples));
    ucr->setVisible(bool(hooks_.blackGeneration));
    advancedButton->setVisible(bool(hooks_.editor));
    connect(addButton_, &QPushButton::clicked, this, [this] { add(); });
    connect(original, &QPushButton::clicked, this, [this] { addOriginal(); });
    connect(addAllButton, &QPushButton::clicked, this, [this] { addAll(); });
    connect(list, &QPushButton::clicked, this, [this] { hooks_.windowList(this); });
    connect(graph, &QPushButton::clicked, this, [this] { hooks_.graph(this, selection_.node); });
    connect(samples, &QPushButton::clicked, this, [this] { hooks_.samples(this); });
    connect(thumbnail, &QPushButton::clicked, this, [this] { thumbnailPrint(); });
    connect(openButton, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, "Open GMA Settings", {}, "GMA Settings (*.gma)");
        if (!file.isEmpty()) openGma(file.toStdString());
    });
    connect(saveButton, &QPushButton::clicked, this, [this] {
        // A dialog object is used here because the default suffix can be set on it: a name typed
        // without an extension is saved with "gma". Cancelling saves nothing.
        QFileDialog dialog(this, "Save GMA Settings", {}, "GMA Settings (*.gma)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("gma");
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            saveGma(dialog.selectedFiles().front().toStdString());
    });
    connect(calibrationButton, &QPushButton::clicked, this, [this] { calibration(); });
    connect(ucr, &QPushButton::clicked, this, [this] {
        if (hooks_.blackGeneration(this)) repaintAll();
    });
    connect(advancedButton, &QPushButton::clicked, this, [this] { advanced(); });
    connect(makeDefaultButton, &QPushButton::clicked, this, [this] { makeDefault(); });
    connect(acceptButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Page "Image": the global sliders.
    auto* imagePage = new QWidget(this);
    auto* imageGrid = new QGridLayout(imagePage);
    const char* captions[] = {"Clipping", "Contrast", "Saturation", "Brightness", "Gamma (key)"};
    const char* sliderNames[] = {"sliderClipping", "sliderContrast", "sliderSaturation", "sliderBrightness", "sliderGamma"};
    // Each slider takes two grid rows, 2 * n for the caption, buttons and value and 2 * n + 1 for
    // the slider itself: Gamma, n = 4, lies in rows 8 and 9, and the nudge control follows in row
    // 10. The two arrays above hold five entries, so a larger kGlobalSliders needs more of them.
    for (int n = 0; n < kGlobalSliders; ++n) {
        globals_[n] = slider(sliderNames[n], 0, 100, imagePage);
        globalLabels_[n] = new QLabel(imagePage);
        globalLabels_[n]->setMinimumWidth(44);
        imageGrid->addWidget(new QLabel(captions[n], imagePage), 2 * n, 0);
        imageGrid->addWidget(globalLabels_[n], 2 * n, 3);
        imageGrid->addWidget(globals_[n], 2 * n + 1, 0, 1, 4);
        auto* resetButton = button("Reset to Default", (std::string("buttonReset") + captions[n]).c_str(), imagePage);
        imageGrid->addWidget(resetButton, 2 * n, 4);
        connect(resetButton, &QPushButton::clicked, this, [this, n] { resetGlobal(n); });
        // Clipping, n = 0, has no Less and More buttons, so nudge() is called with sliders 1 and
        // up.
        if (n > 0) {
            auto* less = button("Less", (std::string("buttonLess") + captions[n]).c_str(), imagePage);
            auto* more = button("More", (std::string("buttonMore") + captions[n]).c_str(), imagePage);
            imageGrid->addWidget(less, 2 * n, 1);
            imageGrid->addWidget(more, 2 * n, 2);
            connect(less, &QPushButton::clicked, this, [this, n] { nudge(n, false); });
            connect(more, &QPushButton::clicked, this, [this, n] { nudge(n, true); });
        }
        // The label follows each change of position, but the record is written only when loading_
        // is off. Otherwise showing a record would write the slider's whole-number positions back
        // into it and lose the exact values.
        connect(globals_[n], &QSlider::valueChanged, this, [this, n](int p) {
            globalLabels_[n]->setText(QString::fromStdString(n == 4 ? gammaLabel(p) : percentLabel(p)));
            if (loading_) return;
            GmaRecord record = engine_.workingGma();
            setGlobalSlider(record, n, p);
            engine_.mapper().record = record;
        });
        // While the slider is dragged only the record changes; the soft proof is computed again
        // once, on release. Code that moves a slider by setValue gets no sliderReleased signal and
        // must call statusRefresh and repaintAll itself, as nudge() does.
        connect(globals_[n], &QSlider::sliderReleased, this, [this] {
            statusRefresh();
            repaintAll();
        });
    }
    nudge_ = slider("sliderNudge", 1, 10, imagePage);
    nudgeLabel_ = new QLabel(imagePage);
    connect(nudge_, &QSlider::valueChanged, this,
            [this](int p) { nudgeLabel_->setText(QString::fromStdString(percentLabel(p))); });
    nudge_->setValue(4);
    nudgeLabel_->setText("4 %");
    imageGrid->addWidget(new QLabel("Nudge %", imagePage), 2 * kGlobalSliders, 0);
    imageGrid->addWidget(nudge_, 2 * kGlobalSliders, 1, 1, 2);
    imageGrid->addWidget(nudgeLabel_, 2 * kGlobalSliders, 3);
    auto* hideImage = button("Hide", "buttonHideImage", imagePage);
    connect(hideImage, &QPushButton::clicked, this, [this] { showPage(-1); });
    imageGrid->addWidget(hideImage, 2 * kGlobalSliders + 1, 4);

    // Page "DavevEZUZ": the hues, the hue shift and the patch grids.
    auto* huePage = new QWidget(this);
    auto* hueLayout = new QVBoxLayout(huePage);
    auto* strip = new PaintBox("imageHues", {300, 18}, huePage);
    strip->paint = [this](QPainter& p, QSize s) { paintStrip(p, s, false); };
    strip->click = [this](QPoint at, QSize s) { clickStrip(at, s); };
    strip->hover = [this, strip](QPoint at, QSize s) {
        QToolTip::showText(strip->mapToGlobal(at),
                           QString::fromStdString(hueStripHint(engine_.workingGma(), hueStripNode(at.x(), s.width()))),
                           strip);
    };
    auto* mappedStrip = new PaintBox("imageMappedHues", {300, 18}, huePage);
    mappedStrip->paint = [this](QPainter& p, QSize s) { paintStrip(p, s, true); };
    mappedStrip->click = [this](QPoint at, QSize s) { clickStrip(at, s); };
    auto* gradient = new PaintBox("imageHueShift", {300, 40}, huePage);
    gradient->paint = [this](QPainter& p, QSize s) { paintGradient(p, s); };
    auto* left = button("<", "buttonHueLeft", huePage);
    auto* right = button(">", "buttonHueRight", huePage);
    auto* resetShift = button("Reset", "buttonHueReset", huePage);
    for (QPushButton* b : {left, right}) b->setFixedWidth(24);
    connect(left, &QPushButton::clicked, this, [this] { moveHueShift(-5); });
    connect(right, &QPushButton::clicked, this, [this] { moveHueShift(5); });
    connect(resetShift, &QPushButton::clicked, this, [this] { resetHueShift(); });
    auto* gradientRow = new QHBoxLayout;
    gradientRow->addWidget(left);
    gradientRow->addWidget(gradient, 1);
    gradientRow->addWidget(right);
    gradientRow->addWidget(resetShift);
    hueShift_ = slider("sliderHueShift", -100, 100, huePage);
    // A click in the slider's groove moves it by the same 5 positions that the arrow buttons pass
    // to moveHueShift.
    hueShift_->setPageStep(5);
    hueShiftLabel_ = new QLabel(huePage);
    darkness_ = slider("sliderDarkness", -100, 100, huePage);
    darknessLabel_ = new QLabel(huePage);
    nodeName_ = new QLabel(huePage);
    nodeName_->setObjectName("labelNode");
    // Connects a slider to one parameter of the selected hue node. Parameter 0 is the hue shift
    // and any other number is treated as darkness. Positions are hundredths, so 35 stands for
    // 0.35. The node is read from selection_ at the moment of the change, which lets the same two
    // sliders serve whichever node is picked.
    auto nodeSlider = [this](QSlider* s, QLabel* label, int param) {
        connect(s, &QSlider::valueChanged, this, [this, label, param](int p) {
            label->setText(QString::fromStdString(hundredthsLabel(p / 100.0)));
            if (loading_) return;
            GmaRecord& record = engine_.mapper().record;
            if (param == 0) setHueShift(record, selection_.node, p);
            else setDarkness(record, selection_.node, p);
            // During a drag the boxes are redrawn without a new soft proof. Those that compute
            // their colours from the record as they paint can follow at once, while the picture
            // waits for the release.
            for (PaintBox* b : boxes_) b->update();
        });
        // On release the colour is selected again, because its reproduction and status text were
        // worked out with the old parameter. Then the proof is computed anew and the boxes are
        // drawn from it.
        connect(s, &QSlider::sliderReleased, this, [this] {
            selectColour(selected_);
            statusRefresh();
            repaintAll();
        });
    };
    nodeSlider(hueShift_, hueShiftLabel_, 0);
    nodeSlider(darkness_, darknessLabel_, 6);
    auto* nodeGrid = new QGridLayout;
    nodeGrid->addWidget(nodeName_, 0, 0, 1, 3);
    nodeGrid->addWidget(new QLabel("Hue +/-", huePage), 1, 0);
    nodeGrid->addWidget(hueShift_, 1, 1);
    nodeGrid->addWidget(hueShiftLabel_, 1, 2);
    nodeGrid->addWidget(new QLabel("Darkness", huePage), 2, 0);
    nodeGrid->addWidget(darkness_, 2, 1);
    nodeGrid->addWidget(darknessLabel_, 2, 2);
    auto* originals = new PaintBox("imageOriginals", {140, 140}, huePage);
    originals->paint = [this](QPainter& p, QSize s) { paintGrid(p, s, false); };
    originals->click = [this](QPoint at, QSize s) { clickGrid(at, s); };
    auto* reproduction = new PaintBox("imageReproduction", {140, 140}, huePage);
    reproduction->paint = [this](QPainter& p, QSize s) { paintGrid(p, s, true); };
    auto* grids = new QGridLayout;
    grids->addWidget(new QLabel("RGB Originals", huePage), 0, 0);
    grids->addWidget(new QLabel("Reproduction", huePage), 0, 1);
    grids->addWidget(originals, 1, 0);
    grids->addWidget(reproduction, 1, 1);
    patches_ = slider("sliderPatches", 2, 15, huePage);
    patches_->setValue(4);
    // The number of patches is read from the slider at each paint, so redrawing the two grids is
    // enough and nothing has to be stored.
    connect(patches_, &QSlider::valueChanged, this, [originals, reproduction] {
        originals->update();
        reproduction->update();
    });
    auto* hideHues = button("Hide", "buttonHideHues", huePage);
    connect(hideHues, &QPushButton::clicked, this, [this] { showPage(-1); });
    hueLayout->addWidget(strip);
    hueLayout->addWidget(mappedStrip);
    hueLayout->addLayout(gradientRow);
    hueLayout->addLayout(nodeGrid);
    hueLayout->addLayout(grids);
    auto* patchRow = new QHBoxLayout;
    patchRow->addWidget(new QLabel("How many patches to show", huePage));
    patchRow->addWidget(patches_, 1);
    patchRow->addWidget(hideHues);
    hueLayout->addLayout(patchRow);

    // Page "Options": the gamut at the picked colour's hue.
    auto* optionsPage = new QWidget(this);
    auto* optionsLayout = new QVBoxLayout(optionsPage);
    auto* gamut = new PaintBox("imageGamut", {300, 260}, optionsPage);
    gamut->paint = [this](QPainter& p, QSize s) { paintGamut(p, s); };
    optionsColour_ = button("Colour", "buttonOptionsColour", optionsPage);
    optionsColour_->setCheckable(true);
    connect(optionsColour_, &QPushButton::toggled, gamut, [gamut] { gamut->update(); });
    auto* hideOptions = button("Hide", "buttonHideOptions", optionsPage);
    connect(hideOptions, &QPushButton::clicked, this, [this] { showPage(-1); });
    optionsLayout->addWidget(gamut, 1);
    auto* optionsRow = new QHBoxLayout;
    optionsRow->addWidget(optionsColour_);
    optionsRow->addStretch();
    optionsRow->addWidget(hideOptions);
    optionsLayout->addLayout(optionsRow);

    // repaintAll and the node sliders refresh the boxes through this list. A new PaintBox that
    // shows engine or selection data has to be added here, or it keeps its old picture after a
    // change.
    boxes_ = {picture_, strip, mappedStrip, gradient, originals, reproduction, gamut};

    pages_ = new QStackedWidget(this);
    // The order of the pages must match pageButtons_, since showPage uses one index for both: 0
    // Image, 1 the hues, 2 Options.
    pages_->addWidget(imagePage);
    pages_->addWidget(huePage);
    pages_->addWidget(optionsPage);

    status_ = new QStatusBar(this);
    status_->setObjectName("StatusBar1");
    status_->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        statusPanels_[i] = new QLabel(status_);
        statusPanels_[i]->setObjectName(QString("statusPanel%1").arg(i));
        status_->addWidget(statusPanels_[i], i == 2 ? 1 : 0);
    }
    // The colour's line may be longer than the narrow window: it is cut, not
    // allowed to widen the window.
    statusPanels_[2]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusPanels_[2]->setMinimumWidth(40);

    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(description_);
    leftColumn->addWidget(picture_, 1);
    leftColumn->addLayout(quickRow);
    auto* pageRow = new QHBoxLayout;
    for (QPushButton* b : pageButtons_) pageRow->addWidget(b);
    leftColumn->addLayout(pageRow);
    auto* toolGrid = new QGridLayout;
    QPushButton* tools[] = {addButton_, original, list, addAllButton, thumbnail, graph, samples, openButton,
                            saveButton, calibrationButton, ucr, advancedButton, makeDefaultButton};
    int placed = 0;
    for (QPushButton* b : tools) {
        // The test is isHidden and not !isVisible: the dialog has not been shown yet, so isVisible
        // is false for every button here, while isHidden is true just for those switched off
        // above. Hidden buttons do not advance the counter, so the grid has no gaps; the sixth
        // visible button, placed = 5, goes to row 1, column 1.
        if (b->isHidden()) continue;
        toolGrid->addWidget(b, placed / 4, placed % 4);
        ++placed;
    }
    leftColumn->addLayout(toolGrid);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(acceptButton);
    closeRow->addWidget(cancelButton);
    leftColumn->addLayout(closeRow);
    auto* columns = new QHBoxLayout;
    columns->addLayout(leftColumn);
    columns->addWidget(pages_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(status_);

    // initialise comes last because it remaps the proof, selects a colour and puts the record's
    // description into item 0 of the list that fillPresets has just built.
    fillPresets();
    showPage(-1);
    initialise(session_.initial);
}

// Returns the name without its folder, for the status bar and for the .gma functions, which take
// it when saving and opening. With no profile loaded it is empty.
std::string GmaPreviewWindow::profileFileName() const {
    return std::filesystem::path(engine_.profilePath()).filename().string();
}

// Rebuilds the list and the quick buttons from the profile file. List item i + 1 belongs to
// presets_[i], as item 0 holds the caption. With an empty path there are no presets, and an empty
// ini text takes the place of the file. Callers must set the text of item 0 afterwards, because it
// is put back to the prompt here.
void GmaPreviewWindow::fillPresets() {
    const std::string path = engine_.profilePath();
    presets_ = path.empty() ? std::vector<ProfilePreset>{} : profilePresets(IniFile(path));
    QSignalBlocker quiet(presetList_);
    presetList_->clear();
    presetList_->addItem("Select Print Mode...");
    for (const ProfilePreset& p : presets_) presetList_->addItem(QString::fromStdString(p.desc));
    const IniFile profile = path.empty() ? IniFile::fromText("") : IniFile(path);
    // The loop starts at 1: the button for intent 0 stays enabled even without a section of its
    // own, and quickSelect then returns without a change.
    for (int i = 1; i < 4; ++i) quick_[i]->setEnabled(intentSection(profile, i).has_value());
}

// Makes the record the working one and keeps a second copy for "Reset to Default". The copy is
// separate, so later edits to the working record do not move the point that a reset goes back to.
void GmaPreviewWindow::initialise(const GmaRecord& record) {
    engine_.SetWorkingGma(record);
    resetCopy_ = record;
    afterLoad(record.desc);
}

// Add is disabled after initialise and not before, because initialise reaches statusRefresh, which
// enables it. The record came from a window, so adding it unchanged would only repeat that window;
// the next change enables Add again.
void GmaPreviewWindow::initialiseFromWindow(const GmaRecord& record) {
    initialise(record);
    addButton_->setEnabled(false);
}

bool GmaPreviewWindow::addEnabled() const { return addButton_->isEnabled(); }

// Brings the window in line with a newly loaded record. The proof is remapped in statusRefresh
// before the colour is selected and the boxes are repainted. The text given for item 0 can differ
// from the record's own description: choosePreset passes the name from the list, while the label
// above the picture takes the record's.
void GmaPreviewWindow::afterLoad(const std::string& desc) {
    presetList_->setItemText(0, QString::fromStdString(desc));
    presetList_->setCurrentIndex(0);
    loadSliders();
    statusRefresh();
    selectColour(selected_);
    description_->setText(QString::fromStdString(engine_.workingGma().desc));
    repaintAll();
}

void GmaPreviewWindow::loadSliders() {
    loading_ = true;
    const GlobalSliderPositions p = loadGlobalSliders(engine_.workingGma());
    for (int n = 0; n < kGlobalSliders; ++n) {
        globals_[n]->setValue(p[std::size_t(n)]);
        // The label is set here as well as in the valueChanged handler, because setValue sends no
        // signal when the position stays the same. On the first load a value at position 0 would
        // otherwise leave its label blank.
        globalLabels_[n]->setText(QString::fromStdString(n == 4 ? gammaLabel(p[std::size_t(n)]) : percentLabel(p[std::size_t(n)])));
    }
    loading_ = false;
}

// Recomputes the soft proof and brings the status bar and buttons up to date after a change of
// settings. It does not repaint, so callers follow it with repaintAll. Add is enabled again
// because the settings may now differ from those last added.
void GmaPreviewWindow::statusRefresh() {
    const GmaRecord& record = engine_.workingGma();
    const bool mapping = record.method != 2;
    pageButtons_[0]->setEnabled(mapping);
    pageButtons_[1]->setEnabled(mapping);
    // With method 2 the two adjustment pages cannot be used, and whichever page is open is closed,
    // so no slider for a mapping parameter stays within reach.
    if (!mapping) showPage(-1);
    engine_.RemapSoftProof(true);
    addButton_->setEnabled(true);
    statusPanels_[0]->setText(QString::fromStdString(intentStatus(record)));
    statusPanels_[1]->setText(QString::fromStdString("Profile: " + profileFileName()));
}

// update() only marks the boxes, and Qt paints them later in one pass, so calling this twice in a
// row, as the paths through selectColour do, costs little. An attached graph is told the current
// node at the same time.
void GmaPreviewWindow::repaintAll() {
    for (PaintBox* b : boxes_) b->update();
    if (hooks_.graphNode) hooks_.graphNode(selection_.node);
}

// Makes a colour the current one and shows its node, hue shift, darkness and status. Everything
// shown comes from selection_, which is computed from the record at this moment, so it has to be
// called again when the record changes.
void GmaPreviewWindow::selectColour(PaletteColour colour) {
    selected_ = colour;
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // free function.
    selection_ = vz::selectColour(engine_, colour);
    const GmaHueEntry& node = engine_.workingGma().hues[std::size_t(selection_.node)];
    nodeName_->setText(QString::fromStdString(node.name));
    nodeName_->setToolTip(QString::fromStdString("Current Hue: " + node.name));
    // The sliders still show the previous node. With loading_ off, moving them to the new node's
    // positions would write those positions into the record. The labels are set by hand for the
    // case that a position does not change.
    loading_ = true;
    hueShift_->setValue(selection_.hueShiftPosition);
    darkness_->setValue(selection_.darknessPosition);
    hueShiftLabel_->setText(QString::fromStdString(hundredthsLabel(selection_.hueShiftPosition / 100.0)));
    darknessLabel_->setText(QString::fromStdString(hundredthsLabel(selection_.darknessPosition / 100.0)));
    loading_ = false;
    statusPanels_[2]->setText(QString::fromStdString(selection_.status));
    statusPanels_[2]->setToolTip(statusPanels_[2]->text());
    repaintAll();
}

// A click beside the picture, where no colour is found, leaves the selection as it was.
void GmaPreviewWindow::clickPicture(int x, int y) {
    if (std::optional<PaletteColour> c = pictureColourAt(engine_.softProof(), picture_->width(), picture_->height(), x, y))
        selectColour(*c);
}

// Loads a preset by its place in the list: item 1 is presets_[0], and items outside 1 to the
// number of presets are ignored. The section is read into a copy, which replaces the working
// record once the read has returned; the same values become the reset point.
void GmaPreviewWindow::choosePreset(int item) {
    if (item < 1 || item > int(presets_.size())) return;
    const std::optional<std::string> section = presetSection(presets_, presets_[std::size_t(item - 1)].desc);
    if (!section) return;
    GmaRecord record = engine_.workingGma();
    engine_.mapper().ReadGmaSection(record, *section, IniFile(engine_.profilePath()));
    engine_.mapper().record = record;
    resetCopy_ = record;
    afterLoad(presets_[std::size_t(item - 1)].desc);
}

// Works like choosePreset but finds the section by intent number, and item 0 then shows the
// description from the record. Without a profile or a matching section the current settings stay.
void GmaPreviewWindow::quickSelect(int32_t intent) {
    if (engine_.profilePath().empty()) return;
    const IniFile profile(engine_.profilePath());
    const std::optional<std::string> section = intentSection(profile, intent);
    if (!section) return;
    GmaRecord record = engine_.workingGma();
    engine_.mapper().ReadGmaSection(record, *section, profile);
    engine_.mapper().record = record;
    resetCopy_ = record;
    afterLoad(record.desc);
}

// Moves a slider by the percentage set on the nudge control. setValue writes the new position into
// the record through the valueChanged handler, so the refresh has to come after it.
void GmaPreviewWindow::nudge(int slider, bool more) {
    const Nudged n = nudgeSlider(globals_[slider]->value(), nudge_->value(), more);
    globals_[slider]->setValue(n.position);
    if (n.beep) session_.ui.beep();
    statusRefresh();
    repaintAll();
}

void GmaPreviewWindow::resetGlobal(int slider) {
    // Slider n belongs to global[n + 1]: Clipping is global[1] and Gamma is global[5]. The stored
    // value itself is copied, not a slider position, so the exact loaded value returns.
    // loadSliders then moves the slider without writing to the record.
    engine_.mapper().record.global[std::size_t(slider + 1)] = resetCopy_.global[std::size_t(slider + 1)];
    loadSliders();
    statusRefresh();
    repaintAll();
}

// The change reaches the record through the slider's valueChanged handler. The slider's range
// stops it at -100 and 100, whatever hueShiftArrow returns.
void GmaPreviewWindow::moveHueShift(int delta) {
    hueShift_->setValue(hueShiftArrow(hueShift_->value(), delta));
    statusRefresh();
    repaintAll();
}

// Sets both sliders of the selected node to zero, not to the values that were loaded: resetCopy_
// plays no part here, unlike in resetGlobal. Selecting the colour again refreshes its reproduction
// and status for the changed node.
void GmaPreviewWindow::resetHueShift() {
    hueShift_->setValue(0);
    darkness_->setValue(0);
    selectColour(selected_);
    statusRefresh();
    repaintAll();
}

// Keeps the present settings as a window of their own. Add is disabled afterwards and the function
// returns at once while it is, so unchanged settings are not added twice; statusRefresh lifts
// this. The numbered description is written into the working record itself, so it stays there
// after the window has been added.
void GmaPreviewWindow::add() {
    if (!hooks_.addWindow || !hooks_.windowCount || !addButton_->isEnabled()) return;
    if (hooks_.windowList) hooks_.windowList(this);
    const Bitmap render = engine_.softProof().renderDisplay(0, 0);
    GmaRecord& record = engine_.mapper().record;
    record.desc = numberedDescription(record.desc, hooks_.windowCount());
    hooks_.addWindow(this, render, record, record.desc, true);
    addButton_->setEnabled(false);
}

void GmaPreviewWindow::addOriginal() {
    if (!hooks_.addWindow) return;
    if (hooks_.windowList) hooks_.windowList(this);
    // The proof is switched over just long enough to render the picture and is then switched back.
    // The two calls belong together: without the second, the main picture would go on showing the
    // original rendering.
    engine_.RemapSoftProof(false);
    const Bitmap render = engine_.softProof().renderDisplay(0, 0);
    engine_.RemapSoftProof(true);
    GmaRecord record = engine_.workingGma();
    // The mark is set on a copy, so the method of the working record stays as it is.
    record.method = -1;
    hooks_.addWindow(this, render, record, "Original", false);
    addButton_->setEnabled(false);
}

// Loads each preset in turn and adds a window for it. choosePreset has to come first in each pass,
// because it enables Add again through statusRefresh; otherwise add() would return without adding
// from the second pass on. Answering No keeps the open windows and adds to them. The last preset
// loaded remains the working record.
void GmaPreviewWindow::addAll() {
    if (!hooks_.addWindow || !hooks_.windowCount || !hooks_.clearWindows || !hooks_.cascadeWindows) return;
    if (hooks_.windowCount() > 0 &&
        session_.ui.messageBox("Clear current Windows first?", kTitle, MessageButtons::YesNo, MessageIcon::Question) ==
            MessageAnswer::Yes)
        hooks_.clearWindows();
    if (hooks_.windowList) hooks_.windowList(this);
    for (int item = 1; item <= int(presets_.size()); ++item) {
        choosePreset(item);
        // Lets the window draw the preset just loaded before the next step; the loop would
        // otherwise hold back painting until its end.
        QApplication::processEvents();
        add();
        hooks_.cascadeWindows();
        QApplication::processEvents();
    }
}

void GmaPreviewWindow::thumbnailPrint() {
    if (session_.ui.messageBox("Print Preview Thumbnail?", kTitle, MessageButtons::YesNo, MessageIcon::Question) !=
        MessageAnswer::Yes)
        return;
    // An empty result ends the command before anything is printed or copied.
    Bitmap lab = engine_.RenderSoftProofLab(engine_.workingGma());
    if (!lab) return;
    const int32_t resolution = thumbnailResolution(lab.width());
    // The host receives the address of a local bitmap, so it may use it only during the call. The
    // same resolution is given for both directions. Without a host action nothing is printed, but
    // the clipboard still gets the picture.
    if (session_.hostAction)
        session_.hostAction(int32_t(HostAction::PrintBitmap), reinterpret_cast<intptr_t>(&lab.raw()), resolution,
                            resolution);
    // The clipboard takes the picture as its bytes are: L*a*b* codes.
    QApplication::clipboard()->setImage(toImage(lab));
}

void GmaPreviewWindow::saveGma(const std::filesystem::path& file) {
    try {
        // A failed save is reported here, because exceptions must not travel out through Qt's
        // signal and event handling, from which this function is called.
        saveGmaFile(engine_.mapper().record, file, profileFileName());
    } catch (const std::exception& e) {
        session_.ui.messageBox(std::string("The GMA settings could not be saved.\r") + e.what(), kTitle,
                               MessageButtons::Ok, MessageIcon::Error);
    }
    description_->setText(QString::fromStdString(engine_.workingGma().desc));
}

// Reads the file into a copy of the working record. After a read error or a file without data the
// function returns and the current settings stay untouched. Settings saved for another profile
// bring up a message but are loaded all the same. A successful load goes through initialise, so
// "Reset to Default" then returns to the file's values.
void GmaPreviewWindow::openGma(const std::filesystem::path& file) {
    GmaRecord record = engine_.workingGma();
    OpenedGmaFile opened;
    try {
        opened = openGmaFile(engine_.mapper(), record, file, profileFileName());
    } catch (const GmaSectionError& e) {
        session_.ui.messageBox(std::string("This GMA file cannot be read.\r") + e.what(), kTitle, MessageButtons::Ok,
                               MessageIcon::Error);
        return;
    }
    if (opened.result == GmaFileResult::NoData) {
        session_.ui.messageBox(opened.message, kTitle, MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    if (opened.result == GmaFileResult::LoadedForOtherProfile)
        session_.ui.messageBox(opened.message, kTitle, MessageButtons::Ok, MessageIcon::Error);
    initialise(record);
}

void GmaPreviewWindow::makeDefault() {
    if (session_.ui.messageBox("Do you want to replace the profile\rdefault GMA with the current one?", kTitle,
                               MessageButtons::YesNo, MessageIcon::Question) != MessageAnswer::Yes)
        return;
    try {
        WriteGmaSection(engine_.workingGma(), "GMA_0", std::filesystem::path(engine_.profilePath()));
    } catch (const std::exception& e) {
        session_.ui.messageBox(std::string("The profile could not be written.\r") + e.what(), kTitle,
                               MessageButtons::Ok, MessageIcon::Error);
    }
    // The presets are read again because the default section may have changed. This puts the
    // prompt back into item 0, so the description has to be set once more after it.
    fillPresets();
    presetList_->setItemText(0, QString::fromStdString(engine_.workingGma().desc));
}

void GmaPreviewWindow::advanced() {
    if (!hooks_.editor) return;
    // The question asks whether to cancel, so No is the answer that goes on; any other answer
    // leaves without opening the editor.
    if (session_.ui.messageBox("This feature is an advanced configuration option for factory settings.\rUnless you "
                               "have been told to use this feature, you should not alter\rany of these settings.\r\rDo "
                               "you wish to cancel this operation?",
                               kTitle, MessageButtons::YesNo, MessageIcon::Warning) != MessageAnswer::No)
        return;
    engine_.RemapSoftProof(false);
    hooks_.editor(this, session_);
    // The editor may have rewritten the profile: its white, black, boundary and
    // adjustments are read again. The record the editor left is kept: what was
    // edited there and not written to the profile is still the adjustment.
    const GmaRecord edited = engine_.workingGma();
    engine_.LoadProfile(engine_.profilePath(), false, 0.0);
    engine_.SetWorkingGma(edited);
    engine_.RemapSoftProof(true);
    fillPresets();
    afterLoad(engine_.workingGma().desc);
}

void GmaPreviewWindow::calibration() {
    MonitorSetupDialog dialog(session_.monitor, session_.monitorFile, session_.ui, shell_,
                              [this] {
                                  // The session takes over the new monitor settings first, the
                                  // proof is computed with them next, and the repaint comes last.
                                  // In another order the boxes would show colours for the old
                                  // monitor.
                                  session_.monitorChanged();
                                  engine_.RemapSoftProof(true);
                                  repaintAll();
                              },
                              displayProfiles_, this);
    dialog.exec();
}

// Opens page 0, 1 or 2 beside the picture, or closes the open one for -1. Height and vertical
// position are kept in both cases.
void GmaPreviewWindow::showPage(int page) {
    // A click toggles a checkable button by itself, so the three are set from the page number: a
    // second click on the open page's button leaves it pressed. setChecked does not send clicked,
    // so this does not call showPage again.
    for (int i = 0; i < 3; ++i) pageButtons_[i]->setChecked(i == page);
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    if (page < 0) {
        pages_->hide();
        setMinimumWidth(0);
        resize(445, height());
        // Centres the narrow window across the screen: with 1920 pixels starting at 0 the centre
        // is 959, and the left edge becomes 959 - 222 = 737.
        move(screen.center().x() - 445 / 2, y());
        return;
    }
    pages_->setCurrentIndex(page);
    pages_->show();
    // Only a window narrower than 500 is widened, so changing from one page to another keeps the
    // size and place the user has given it.
    if (width() < 500) {
        resize(766, height());
        move(screen.center().x() - 766 / 2, y());
    }
}

QImage GmaPreviewWindow::renderedProof() const { return toImage(engine_.softProof().renderDisplay(0, 0)); }

// Draws the proof unscaled at the offset from pictureOffset, the same call for size and place that
// keeps the border free around it. An empty proof leaves just the background.
void GmaPreviewWindow::paintPicture(QPainter& p, QSize size) {
    p.fillRect(QRect(QPoint(0, 0), size), palette().window());
    const SoftProofStore& proof = engine_.softProof();
    if (proof.empty()) return;
    const PictureOffset o = pictureOffset(proof, size.width(), size.height());
    const QColor shadow(226, 226, 226);
    // The shadow is two strips, 6 pixels wide and moved 6 pixels along. For a 200 by 150 picture
    // at (10, 20), the right one covers x 210 to 215 and y 26 to 175, the lower one x 16 to 215
    // and y 170 to 175.
    p.fillRect(o.x + proof.width(), o.y + 6, 6, proof.height(), shadow);
    p.fillRect(o.x + 6, o.y + proof.height(), proof.width(), 6, shadow);
    p.drawImage(o.x, o.y, renderedProof());
}

// Paints one grid of n by n patches, numbered row by row as c + n * r. Both grids use the same
// numbers and the hue of the selected colour, so a patch and its reproduction lie at the same
// place.
void GmaPreviewWindow::paintGrid(QPainter& p, QSize size, bool reproduction) {
    const int n = patches_->value();
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const PatchRect rect = patchRect(r, c, n, size.width(), size.height());
            const PatchColours colours = patchColours(engine_, c + n * r, n, selection_.hue);
            // A QRect made from two points includes both corners, while patchRect gives right and
            // bottom as the first pixel outside, hence the - 1.
            p.fillRect(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)),
                       qcolour(reproduction ? colours.reproduction : colours.original));
        }
    // The picked colour in the middle: as it is, and as it prints.
    const QRect inner(size.width() / 3, size.height() / 3, size.width() / 3, size.height() / 3);
    p.fillRect(inner, qcolour(reproduction ? selection_.reproduction : selected_));
    p.setPen(Qt::black);
    // With a one-pixel pen drawRect reaches one pixel past the rectangle's width and height; the
    // adjustment keeps the frame on the filled area.
    p.drawRect(inner.adjusted(0, 0, -1, -1));
}

// Finds the patch under the pointer by the reverse of the grid's numbering: with 4 patches across
// 140 pixels, x = 75 gives 300 / 140 = 2, the third column. The lower limit of 1 prevents a
// division by zero, and the clamp keeps the number within the grid.
void GmaPreviewWindow::clickGrid(QPoint at, QSize size) {
    const int n = patches_->value();
    const int c = std::clamp(at.x() * n / std::max(1, size.width()), 0, n - 1);
    const int r = std::clamp(at.y() * n / std::max(1, size.height()), 0, n - 1);
    selectColour(patchColours(engine_, c + n * r, n, selection_.hue).original);
}

void GmaPreviewWindow::paintStrip(QPainter& p, QSize size, bool mapped) {
    const GmaRecord& record = engine_.workingGma();
    for (int i = 0; i < 12; ++i) {
        // Both edges are computed from the full width, so rounding leaves no gaps between cells:
        // at 305 pixels, cell 1 runs from 25 to 50 and cell 2 from 50 to 76.
        const int x0 = i * size.width() / 12, x1 = (i + 1) * size.width() / 12;
        const PaletteColour c = nodeColour(record, i);
        p.fillRect(x0, 0, x1 - x0, size.height(), qcolour(mapped ? mappedScreenColour(engine_, c) : c));
        // Two rectangles, one inside the other, give the selected node a frame two pixels wide, on
        // the unmapped strip only.
        if (!mapped && i == selection_.node) {
            p.setPen(Qt::black);
            p.drawRect(x0, 0, x1 - x0 - 1, size.height() - 1);
            p.drawRect(x0 + 1, 1, x1 - x0 - 3, size.height() - 3);
        }
    }
}

// Serves both strips. A click on the mapped strip also selects the node's own colour, not the
// mapped one shown there.
void GmaPreviewWindow::clickStrip(QPoint at, QSize size) {
    selectColour(nodeColour(engine_.workingGma(), hueStripNode(at.x(), size.width())));
}

// The upper half shows the colours along the range of hue shifts for the selected node, one column
// for each colour returned. The lower half holds the marker and its text. The marker is read from
// the slider and not from selection_, so it moves during a drag. In a box 40 pixels high the
// marker's line runs from 20 to 34.
void GmaPreviewWindow::paintGradient(QPainter& p, QSize size) {
    const int32_t w = size.width() - 1, bar = size.height() / 2;
    p.fillRect(QRect(QPoint(0, 0), size), palette().window());
    const std::vector<PaletteColour> line = hueShiftGradient(engine_, selection_.node, w);
    for (std::size_t x = 0; x < line.size(); ++x) {
        p.setPen(qcolour(line[x]));
        p.drawLine(int(x), 0, int(x), bar);
    }
    p.setPen(Qt::black);
    p.drawLine(w / 2, 0, w / 2, bar);
    const int position = hueShift_->value();
    const int x = gradientMarkerX(position, w);
    p.drawLine(x, bar, x, size.height() - 6);
    p.drawEllipse(QPoint(x, size.height() - 4), 2, 2);
    p.drawText(QPoint(x + 6, bar + 14), QString::fromStdString(gradientMarkerText(position)));
}

// Plots lightness upwards against chroma outwards: the selected hue to the right of the middle
// axis and the opposite hue to the left. It paints into an image rather than directly on the
// widget, because the colour step has to read back which area each pixel belongs to.
void GmaPreviewWindow::paintGamut(QPainter& p, QSize size) {
    const int W = size.width(), H = size.height(), w2 = W / 2;
    QImage plane(W, H, QImage::Format_RGB32);
    plane.fill(Qt::white);
    {
        QPainter q(&plane);
        q.setPen(QColor(192, 192, 192));
        // The lines are 10 apart in lightness and 20 apart in chroma, since each half is 200
        // chroma units wide.
        for (int i = 0; i <= 10; ++i) {
            q.drawLine(0, i * (H - 1) / 10, W, i * (H - 1) / 10);
            q.drawLine(w2 * i / 10, 0, w2 * i / 10, H);
            q.drawLine(w2 + w2 * i / 10, 0, w2 + w2 * i / 10, H);
        }
        q.setPen(Qt::black);
        q.drawLine(w2, 0, w2, H);
        const GamutMapper& mapper = engine_.mapper();
        // At 300 by 260 pixels, lightness 50 and chroma 100 give x = 150 + 75 = 225 and y = 260 -
        // 130 = 130; with side -1 the point is mirrored to x = 75.
        auto at = [&](double j, double c, int side) { return QPoint(w2 + side * nint(c * w2 / 200), H - nint(H * j / 100)); };
        // Outlines a gamut at one hue: from the bottom point on the axis through 20 boundary
        // points to lightness 100 on the axis. Chroma is a length and has no sign, so the side
        // argument alone decides the direction.
        auto polygon = [&](const GamutBoundary& gbd, double bottom, double hue, int side) {
            QPolygon points;
            points << at(bottom, 0, side);
            for (int j = 0; j < 20; ++j) {
                const GamutPoint b = BoundaryPointAtHue(gbd, j, hue);
                points << at(b.j, std::hypot(b.ac, b.bc), side);
            }
            points << at(100, 0, side);
            return points;
        };
        const double h = selection_.hue, opposite = h + kPi;
        // One unit of parameter 0, the hue shift, is 50 degrees: a value of 0.2 moves the hue by
        // 10 degrees. The printer's outline is taken at this shifted hue and the source's at the
        // hue itself, so each half compares a source hue with the printer hue it is directed to.
        auto shifted = [&](double hue) { return hue + 50 * kPi / 180 * HueParam(mapper.record, 0, hue); };
        const QPolygon source[2] = {polygon(mapper.source, 0, h, 1), polygon(mapper.source, 0, opposite, -1)};
        const QPolygon printer[2] = {polygon(mapper.destination, mapper.jd, shifted(h), 1),
                                     polygon(mapper.destination, mapper.jd, shifted(opposite), -1)};
        for (const QPolygon& s : source) {
            q.setPen(Qt::black);
            // The two nearly white fills also serve as marks for the colour step, 253 for the
            // source and 252 for the printer, and must match the values tested there. The printer
            // is filled second, so an overlap counts as printer. Antialiasing has to stay off, as
            // blended edge pixels would match neither mark.
            q.setBrush(QColor(253, 253, 253));
            q.drawPolygon(s);
        }
        for (const QPolygon& d : printer) {
            q.setPen(QColor(0, 0, 128));
            q.setBrush(QColor(252, 252, 252));
            q.drawPolygon(d);
        }
        q.setBrush(Qt::NoBrush);
        q.setPen(Qt::black);
        // The printer's fill covers parts of the source outline, so the outlines are drawn again
        // without a fill.
        for (const QPolygon& s : source) q.drawPolygon(s);
    }
    if (optionsColour_->isChecked()) {
        const double h = selection_.hue;
        for (int y = 0; y < H; ++y) {
            auto* row = reinterpret_cast<QRgb*>(plane.scanLine(y));
            for (int x = 0; x < W; ++x) {
                // The mask removes the top byte, leaving red, green and blue for the comparison.
                // Grid lines, outlines and the white outside match neither mark and stay as drawn.
                const QRgb v = row[x] & 0xFFFFFF;
                if (v != 0xFDFDFD && v != 0xFCFCFC) continue;
                // The reverse of the plot's scale: in a 300 by 260 box, x = 75 and y = 130 give
                // chroma -100 and lightness 50. A negative chroma along the selected hue is the
                // same as a positive one along the opposite hue, so the left half needs no case of
                // its own.
                const double j = 100 - 100.0 * y / H, c = (x - w2) * 200.0 / std::max(1, w2);
                const PaletteColour s = screenColour(engine_, {j, c * std::cos(h), c * std::sin(h)});
                // Colours in the source area alone are lightened with a quarter of white, so that
                // 100 becomes 555 / 4 = 138, while those within the printer's area are shown in
                // full.
                row[x] = v == 0xFDFDFD ? qRgb((3 * s.red + 255) / 4, (3 * s.green + 255) / 4, (3 * s.blue + 255) / 4)
                                       : qRgb(s.red, s.green, s.blue);
            }
        }
    }
    {
        QPainter q(&plane);
        const Jab own = pictureJab(engine_, selected_);
        Jab mapped = own;
        // MapColour changes its arguments, so it works on a copy and the unmapped point remains
        // for the other end of the line.
        engine_.mapper().MapColour(mapped.j, mapped.ac, mapped.bc);
        // Both points are plotted in the right half by the length of their chroma, so a change of
        // hue in the mapping does not show here. They are drawn after the colour step, which keeps
        // them on top of it.
        auto point = [&](const Jab& jab) {
            return QPoint(w2 + nint(std::hypot(jab.ac, jab.bc) * w2 / 200), H - nint(H * jab.j / 100));
        };
        const QPoint a = point(own), b = point(mapped);
        q.setPen(Qt::black);
        q.drawLine(a, b);
        q.setBrush(qcolour(selected_));
        q.drawEllipse(QRect(a - QPoint(2, 2), a + QPoint(3, 3)));
        q.setBrush(qcolour(selection_.reproduction));
        q.drawEllipse(QRect(b - QPoint(3, 3), b + QPoint(4, 4)));
        q.drawText(4, 14, QString("Hue Angle: %1 Deg.").arg(selection_.hue * 180 / kPi, 0, 'f', 1));
    }
    p.drawImage(0, 0, plane);
}

}  // namespace vz
