/*
 * Builds a modal dialog for tuning a gamut-mapping record and shows the effect at once as hue
 * curves, a lightness-chroma plot, colour bars and an optional soft proof of a picture. Most
 * controls write into the live record as they move and then repaint; loadControls goes the other
 * way, with loading_ set so that the control handlers do not paint or store a method. Colours pass
 * through two stages, first lightness and chroma, then the clip chosen by the record's method, and
 * the plot, the probe and the soft proof share these helpers. The per-pixel soft proof handles
 * events while it runs and stops when abort_ is set, so its handlers can run in the middle of it.
 */
#include "ui/gma_editor_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>
#include <numbers>

#include "colour/gamut_boundary_query.h"
#include "colour/gamut_boundary_storage.h"
#include "colour/gma_section.h"
#include "gma/gma_inspect.h"

namespace vz {
namespace {

// Radians in one degree: multiply to go from the hue bar's degrees to radians, divide to come
// back, so 90 * kDegree is pi / 2.
constexpr double kDegree = std::numbers::pi / 180;
constexpr const char* kTitle = "Gamut Mapping Editor V1.0";
constexpr const char* kGlobalCaptions[5] = {"Clipping %", "Contrast", "Saturation", "Brightness", "Gamma"};
// The element of the record's global array behind each scroll bar. It starts at 1, so element 0
// has no bar here.
constexpr int kGlobalIndex[5] = {1, 2, 3, 4, 5};
// The position in this list is the index into a hue node's params. The Edit menu relies on the
// same order for F1 to F6; the seventh entry has no key.
constexpr const char* kParamCaptions[kEditedHueParams] = {"HUE SHIFT (F1)", "LTAR SPRD (F2)", "TARGET (F3)", "L SKEW (F4)",
                                                          "L RANGE (F5)",   "C RANGE (F6)",   "POLAR BLND"};
constexpr const char* kInkNames[6] = {"Black", "Cyan", "Magenta", "Yellow", "Orange", "Green"};

// The slots live as long as the library, not the window.
struct EditorSlots {
    // Backup and Restore use the first slot, the buttons 1 and 2 the other two. A slot that was
    // not filled yet holds a default-constructed record, and recalling it puts that into the
    // editor.
    GmaRecord backup, one, two;
};
// Built on the first call and shared by every editor window opened later, so a record stored in
// one window can be recalled in the next.
EditorSlots& editorSlots() {
    static EditorSlots kept;
    return kept;
}

// The colour models can give components outside 0..255. QColor would turn invalid on those, so
// each one is clamped first.
QColor qcolour(const Rgb& rgb) {
    return QColor(std::clamp(rgb.r, 0, 255), std::clamp(rgb.g, 0, 255), std::clamp(rgb.b, 0, 255));
}
// Red is in the low byte and blue in the third: 0xFF8000 gives red 0, green 128, blue 255.
QColor editorColour(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
// Plot coordinates: two pixels per unit, chroma to the right and lightness upwards from the bottom
// edge. J 46, C 1 lands on x 2, y 200 - 92 = 108. The mouse handlers of the plot invert this by
// hand, so a change of scale must be made there too.
QPoint jc(double j, double c) { return QPoint(nint(2 * c), 200 - nint(2 * j)); }

void setSwatch(QLabel* swatch, QColor colour) {
    swatch->setStyleSheet(QString("background-color: %1; border: 1px solid black;").arg(colour.name()));
}

// A button that tells a press with another mouse button than the left one apart.
class PressButton final : public QPushButton {
public:
    PressButton(const QString& caption, const char* name, QWidget* parent) : QPushButton(caption, parent) {
        setObjectName(name);
    }
    std::function<void(Qt::MouseButton)> onPress;  // every press, before a left click
    std::function<void()> onOtherPress;             // a press with another button: no click follows

protected:
    // onPress runs before anything else, so it acts on the press and not on the release. Only a
    // left press reaches the base class and can become a click.
    void mousePressEvent(QMouseEvent* event) override {
        if (onPress) onPress(event->button());
        if (event->button() != Qt::LeftButton) {
            if (onOtherPress) onOtherPress();
            // Accepting the event keeps a right or middle press from travelling on to the parent
            // widget.
            event->accept();
            return;
        }
        QPushButton::mousePressEvent(event);
    }
};

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}
// The state is set before the caller can connect to the box, so the starting value does not
// trigger a handler.
QCheckBox* check(const char* caption, const char* name, QWidget* parent, bool on = false) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setChecked(on);
    return c;
}

}  // namespace

// Works in three steps whose order matters: create the widgets with starting values, connect them,
// then load the engine's state. Connecting earlier would let the starting values run handlers that
// use widgets not yet created and write into the record.
GmaEditorWindow::GmaEditorWindow(GmaEditorContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    setWindowTitle(kTitle);
    setObjectName("GmaEditorWindow");
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    // Needs the root layout, because the menu bar is attached to it. The actions look up widgets
    // such as params_ when they are triggered, so these may still be missing here.
    buildMenus();

    // Left: the record's own fields and the profile.
    auto* left = new QGridLayout;
    profileLabel_ = button("Click to Load Profile", "LABEL_PROFILE", this);
    profileLabel_->setFlat(true);
    left->addWidget(profileLabel_, 0, 0, 1, 3);
    desc_ = new QLineEdit(this);
    desc_->setObjectName("EDITDESC");
    desc_->setMaxLength(GmaRecord::kDescMax);
    left->addWidget(new QLabel("Desc.", this), 1, 0);
    left->addWidget(desc_, 1, 1, 1, 2);
    intent_ = new QComboBox(this);
    intent_->setObjectName("COMBOINTENT");
    for (const char* name : kGmaIntentNames) intent_->addItem(name);
    // No intent is selected until loadControls sets one; writeToProfile stores a missing selection
    // as 0.
    intent_->setCurrentIndex(-1);
    left->addWidget(new QLabel("Intent", this), 2, 0);
    left->addWidget(intent_, 2, 1, 1, 2);
    method_ = new QComboBox(this);
    method_->setObjectName("COMBOMETHOD");
    for (const char* name : kGmaMethodNames) method_->addItem(name);
    left->addWidget(new QLabel("Method", this), 3, 0);
    left->addWidget(method_, 3, 1, 1, 2);
    section_ = new QComboBox(this);
    section_->setObjectName("COMBOSECTION");
    for (int n = 0; n <= 9; ++n) section_->addItem(QString("GMA_%1").arg(n));
    left->addWidget(new QLabel("Section", this), 4, 0);
    left->addWidget(section_, 4, 1, 1, 2);
    // Bar and label start from the same number. loadControls may set a bar to the value it already
    // has; valueChanged does not fire then, and the label must already be right.
    const int defaults[5] = {85, 40, 50, 50, 0};
    for (int g = 0; g < 5; ++g) {
        globals_[g] = new QScrollBar(Qt::Horizontal, this);
        globals_[g]->setObjectName(QString("scroll%1").arg(kGlobalIndex[g]));
        globals_[g]->setRange(0, 100);
        globals_[g]->setValue(defaults[g]);
        globals_[g]->setMinimumWidth(140);
        globalLabels_[g] = new QLabel(QString::number(defaults[g]), this);
        globalLabels_[g]->setMinimumWidth(28);
        left->addWidget(new QLabel(kGlobalCaptions[g], this), 5 + g, 0);
        left->addWidget(globals_[g], 5 + g, 1);
        left->addWidget(globalLabels_[g], 5 + g, 2);
    }
    auto* readButton = button("Read from Profile", "readFromProfile", this);
    auto* writeButton = button("Write to Profile", "writeToProfile", this);
    auto* copyButton = button("Copy to Clipboard", "copyToClipboard", this);
    auto* makeGamut = button("Make Gamut", "makeGamut", this);
    makeGamut->setEnabled(false);  // no action is defined for it
    auto* saveGbd = button("Save GBD", "saveGbd", this);
    auto* smoothInk = button("Smooth Ink", "smoothInk", this);
    auto* crt = button("CRT", "crt", this);
    auto* setView = button("Set View", "setView", this);
    auto* load = button("Load", "load", this);
    // The five scroll bars take grid rows 5 to 9, so the buttons go on from row 10.
    int row = 10;
    for (QPushButton* b : {readButton, writeButton, copyButton}) left->addWidget(b, row++, 0, 1, 3);
    auto* small = new QGridLayout;
    small->addWidget(makeGamut, 0, 0);
    small->addWidget(saveGbd, 0, 1);
    small->addWidget(smoothInk, 1, 0);
    small->addWidget(crt, 1, 1);
    small->addWidget(setView, 2, 0);
    small->addWidget(load, 2, 1);
    left->addLayout(small, row++, 0, 1, 3);
    // Ticked for now; the end of the constructor sets it to the mapper's real stage1Enabled.
    lcMap_ = check("LC Map", "lcMap", this, true);
    drawRgb_ = check("DrawRGB", "drawRgb", this);
    showMapped_ = button("Mapped", "dshowmapped", this);
    showMapped_->setCheckable(true);
    drawPreview_ = check("DrawPreview", "drawPreview", this);
    quickMap_ = check("Quick map", "quickMap", this);
    gm_ = check("GM", "gm", this, true);
    mon_ = check("Mon", "mon", this);
    // Named for what it does (every click on the J-C plot probes J 46, C 1).
    fixedClick_ = check("Fixed Click", "CheckBox3", this);
    fixedClick_->setToolTip("Every click on the J-C plot acts as a click at J 46, C 1");
    lut_ = check("LUT", "lut", this);
    auto* checks = new QGridLayout;
    QWidget* checkList[] = {lcMap_, drawRgb_, showMapped_, drawPreview_, quickMap_, gm_, mon_, fixedClick_, lut_};
    for (int n = 0; n < 9; ++n) checks->addWidget(checkList[n], n / 3, n % 3);
    left->addLayout(checks, row++, 0, 1, 3);
    // The empty row below the last control takes the spare height and keeps the column packed at
    // the top.
    left->setRowStretch(row, 1);

    // Middle: the hue curves with their parameter, the J-C plot and the hue bars.
    auto* middle = new QVBoxLayout;
    // One pixel column per degree of hue. paintHueCurves and the mouse handling use x directly as
    // degrees, so the width of 360 cannot change alone.
    hueCurves_ = new ImageBox("P1", 360, 150, this);
    middle->addWidget(hueCurves_);
    auto* paramRow = new QGridLayout;
    for (int k = 0; k < kEditedHueParams; ++k) {
        params_[k] = new QRadioButton(kParamCaptions[k], this);
        params_[k]->setObjectName(QString("param%1").arg(k));
        paramRow->addWidget(params_[k], k / 4, k % 4);
    }
    // Checked before the toggled signals are connected: selectParam repaints the curves, which
    // reads hueBar_, and that is created further down.
    params_[0]->setChecked(true);
    for (int k = 0; k < kEditedHueParams; ++k)
        connect(params_[k], &QRadioButton::toggled, this, [this, k](bool on) {
            // Changing the choice fires toggled twice, for the button going off and the one going
            // on; only the second selects a parameter.
            if (on) selectParam(k);
        });
    middle->addLayout(paramRow);
    auto* commandRow = new QHBoxLayout;
    commandRow->setSpacing(2);
    auto addCommand = [&](QPushButton* b) {
        b->setMinimumWidth(24);
        b->setMaximumWidth(44);
        commandRow->addWidget(b);
        return b;
    };
    auto* clr = addCommand(button("CLR", "clr", this));
    auto* h1 = addCommand(button("H1", "h1", this));
    auto* h = addCommand(button("H", "h", this));
    auto* lt = addCommand(button("LT", "lt", this));
    auto* ls = addCommand(button("LS", "ls", this));
    auto* band = addCommand(button("?", "band", this));
    auto* hue = addCommand(button("Hue", "hue", this));
    PressButton* presets[4] = {new PressButton("Ac", "ac", this), new PressButton("St", "st", this),
                               new PressButton("Ph", "ph", this), new PressButton("Df", "df", this)};
    for (PressButton* p : presets) addCommand(p);
    PressButton* memories[2] = {new PressButton("1", "memory1", this), new PressButton("2", "memory2", this)};
    for (PressButton* m : memories) addCommand(m);
    commandRow->addStretch();
    middle->addLayout(commandRow);
    auto* slotRow = new QHBoxLayout;
    slotRow->setSpacing(2);
    auto* newRecord = button("", "newRecord", this);
    newRecord->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    newRecord->setToolTip("New record");
    auto* backup = button("", "backup", this);
    backup->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    backup->setToolTip("Backup");
    auto* restore = button("", "restore", this);
    restore->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    restore->setToolTip("Restore");
    auto* minus = button("", "stepDown", this);
    minus->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    auto* plus = button("", "stepUp", this);
    plus->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    bars_ = new QSpinBox(this);
    bars_->setObjectName("noBars");
    // 0 is allowed and leaves both bar strips empty.
    bars_->setRange(0, 100);
    bars_->setValue(5);
    for (QWidget* w : std::initializer_list<QWidget*>{newRecord, backup, restore, minus, plus}) slotRow->addWidget(w);
    slotRow->addWidget(new QLabel("No. Bars", this));
    slotRow->addWidget(bars_);
    slotRow->addStretch();
    middle->addLayout(slotRow);
    auto* plotRow = new QHBoxLayout;
    // At two pixels per unit, 400 by 200 covers chroma 0..200 and lightness 0..100, the scale that
    // jc uses.
    jcPlot_ = new ImageBox("P2", 400, 200, this);
    plotRow->addWidget(jcPlot_);
    auto* swatches = new QVBoxLayout;
    shape5_ = new QLabel(this);
    shape5_->setObjectName("Shape5");
    shape1_ = new QLabel(this);
    shape1_->setObjectName("Shape1");
    shape2_ = new QLabel(this);
    shape2_->setObjectName("Shape2");
    for (QLabel* s : {shape5_, shape1_, shape2_}) {
        s->setFixedSize(36, 36);
        setSwatch(s, Qt::white);
        swatches->addWidget(s);
    }
    swatches->addStretch();
    plotRow->addLayout(swatches);
    middle->addLayout(plotRow);
    auto* hueRow = new QHBoxLayout;
    hueBar_ = new QScrollBar(Qt::Horizontal, this);
    hueBar_->setObjectName("ScrollBar1");
    // Both 0 and 360 can be reached by hand, though they are the same hue; setHue yields 0..359.
    hueBar_->setRange(0, 360);
    hueBar_->setFixedWidth(400);
    hueLabel_ = new QLabel("0", this);
    hueRow->addWidget(hueBar_);
    hueRow->addWidget(hueLabel_);
    hueRow->addStretch();
    middle->addLayout(hueRow);
    upperBars_ = new ImageBox("P4", 353, 41, this);
    lowerBars_ = new ImageBox("P5", 353, 41, this);
    middle->addWidget(upperBars_);
    middle->addWidget(lowerBars_);
    middle->addStretch();

    // Right: the picture, and INSPECT.
    auto* right = new QVBoxLayout;
    image_ = new ImageBox("Image1", 320, 320, this);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("pictureArea");
    // The scroll area takes over image_. showPicture fixes the box to the picture's size, so a
    // large picture scrolls instead of being scaled.
    scroll->setWidget(image_);
    scroll->setMinimumSize(330, 240);
    right->addWidget(scroll, 1);
    auto* inspectRow = new QHBoxLayout;
    shapeLut_ = button("", "shapelut", this);
    shapeLut_->setFixedSize(36, 24);
    // The button's face shows lutColour_, the colour that INSPECT looks up.
    shapeLut_->setStyleSheet(QString("background-color: %1;").arg(lutColour_.name()));
    auto* inspectButton = button("INSPECT", "inspect", this);
    inspectRow->addWidget(shapeLut_);
    inspectRow->addWidget(inspectButton);
    inspectRow->addStretch();
    right->addLayout(inspectRow);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("Memo1");
    memo_->setReadOnly(true);
    memo_->setMinimumHeight(120);
    QFont mono("Monospace");
    // Where no font named Monospace exists, the hint steers Qt to another fixed-pitch font, so
    // that columns in the text stay aligned.
    mono.setStyleHint(QFont::TypeWriter);
    memo_->setFont(mono);
    right->addWidget(memo_);
    auto* inkGrid = new QGridLayout;
    for (int n = 0; n < 6; ++n) {
        inkBars_[n] = new QProgressBar(this);
        inkBars_[n]->setObjectName(QString("inkBar%1").arg(n));
        inkBars_[n]->setRange(0, 255);
        inkBars_[n]->setValue(0);
        inkBars_[n]->setTextVisible(false);
        // 255 pixels for the range 0..255 makes one pixel per ink step.
        inkBars_[n]->setFixedSize(255, 10);
        inkLabels_[n] = new QLabel("0", this);
        inkGrid->addWidget(new QLabel(kInkNames[n], this), n, 0);
        inkGrid->addWidget(inkBars_[n], n, 1);
        inkGrid->addWidget(inkLabels_[n], n, 2);
    }
    right->addLayout(inkGrid);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right, 1);
    root->addLayout(columns);

    // Wiring.
    connect(profileLabel_, &QPushButton::clicked, this, [this] { openProfile(); });
    connect(method_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // While loading, the record is the source and must not be written back. An index of -1
        // means a method number the list does not have; it must not replace the record's own.
        if (loading_ || index < 0) return;
        record().method = index;
        paintJcPlot();
    });
    for (int g = 0; g < 5; ++g) {
        connect(globals_[g], &QScrollBar::valueChanged, this, [this, g](int position) {
            globalLabels_[g]->setText(QString::number(position));
            // Position 40 is stored as 0.40. This line also runs while loadControls moves the
            // bars; only the repaint is held back then.
            record().global[std::size_t(kGlobalIndex[g])] = position / 100.0;
            if (!loading_) paintJcPlot();
        });
        // The soft proof can take long, so it waits for the release while the plot follows each
        // step of the drag.
        connect(globals_[g], &QScrollBar::sliderReleased, this, [this] { paintSoftProof(); });
    }
    connect(readButton, &QPushButton::clicked, this, [this] { readFromProfile(); });
    connect(writeButton, &QPushButton::clicked, this, [this] { writeToProfile(); });
    connect(copyButton, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(QString::fromStdString(GmaTextForm(record()))); });
    connect(saveGbd, &QPushButton::clicked, this, [this] {
        // The boundary goes into the profile as it stands in memory, with any smoothing done so
        // far.
        try {
            WriteBoundary(context_.engine.mapper().destination, context_.engine.mapper().jd,
                          std::filesystem::path(context_.profilePath));
        } catch (const Error& e) {
            context_.ui.messageBox(e.what(), kTitle, MessageButtons::Ok, MessageIcon::Error);
        }
    });
    connect(smoothInk, &QPushButton::clicked, this, [this] {
        // The second pass works on the result of the first, so swapping the two can change the
        // boundary.
        smooth(SmoothDirection::AlongElevation);
        smooth(SmoothDirection::AlongHue);
    });
    connect(crt, &QPushButton::clicked, this, [this] {
        ColourModels& models = context_.engine.models();
        // Makes the source boundary anew from the display's RGB colours. The black chroma
        // correction is the same one that probe and paintSoftProof apply, so the boundary and the
        // colours tested against it are on equal terms.
        context_.engine.mapper().BuildSourceBoundary([&models](int r, int g, int b) {
            Jab jab = models.RgbToJab(r, g, b);
            models.CorrectBlackChroma(jab);
            return GamutPoint{jab.j, jab.ac, jab.bc};
        });
        paintJcPlot();
    });
    connect(setView, &QPushButton::clicked, this, [this] { context_.engine.models().ReinitModels(); });
    // Shared by the Load button and by ticking LUT; unticking LUT does not reload. The views are
    // refreshed after a failed load too.
    auto loadWithTable = [this] {
        try {
            context_.engine.LoadProfile(context_.profilePath, true, 0);
        } catch (const Error& e) {
            context_.ui.messageBox(e.what(), kTitle, MessageButtons::Ok, MessageIcon::Error);
        }
        refresh();
    };
    connect(load, &QPushButton::clicked, this, loadWithTable);
    connect(lut_, &QCheckBox::toggled, this, [loadWithTable](bool on) {
        if (on) loadWithTable();
    });
    connect(lcMap_, &QCheckBox::toggled, this, [this](bool on) {
        context_.engine.mapper().stage1Enabled = on;
        paintJcPlot();
    });
    connect(showMapped_, &QPushButton::toggled, this, [this](bool down) {
        paintJcPlot();
        // The fill comes after the repaint and covers the whole image, lines included. Released,
        // the button gives the same plane with unmapped colours.
        fillJcPlane(down, false);
    });
    connect(drawPreview_, &QCheckBox::toggled, this, [this] { paintSoftProof(); });
    // Runs on each step of the bar, so it repaints the line drawings only; the slower colour fill
    // waits for the release.
    connect(hueBar_, &QScrollBar::valueChanged, this, [this](int v) {
        hueLabel_->setText(QString::number(v));
        paintHueCurves();
        paintJcPlot();
    });
    connect(hueBar_, &QScrollBar::sliderReleased, this, [this] {
        // The plot was repainted during the drag, which wiped the fill. With Mapped down the new
        // fill covers everything, otherwise it goes into the white pixels and leaves the lines
        // visible.
        if (drawRgb_->isChecked()) fillJcPlane(lastFillMapped_, !showMapped_->isChecked());
    });
    connect(drawRgb_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) fillJcPlane(false, true);
    });
    connect(bars_, &QSpinBox::valueChanged, this, [this] { paintHueBars(); });

    connect(clr, &QPushButton::clicked, this, [this] {
        ClearHueParam(record(), selectedParam_);
        paintHueCurves();
    });
    // Draws the greatest chroma at each degree over the present curves, black for the destination
    // and blue for the source. Chroma is used directly as y, so 50 lies 50 pixels below the top
    // edge. The next paintHueCurves wipes the points.
    connect(h1, &QPushButton::clicked, this, [this] {
        QPainter p(&hueCurves_->image);
        const GamutMapper& m = context_.engine.mapper();
        for (int d = 0; d < 360; ++d) {
            p.setPen(Qt::black);
            p.drawPoint(d, nint(GreatestChroma(m.destination, d * kDegree, 1, 19)));
            p.setPen(Qt::blue);
            p.drawPoint(d, nint(GreatestChroma(m.source, d * kDegree, 1, 19)));
        }
        p.end();
        hueCurves_->update();
    });
    connect(h, &QPushButton::clicked, this, [this] {
        SetHueShiftsFromGamut(record(), context_.engine.mapper().destination);
        paintHueCurves();
        paintJcPlot();
    });
    connect(lt, &QPushButton::clicked, this, [this] {
        SetTargetsFromCusps(record(), context_.engine.mapper().destination);
        paintHueCurves();
        paintJcPlot();
    });
    connect(ls, &QPushButton::clicked, this, [this] { spreads(); });
    connect(band, &QPushButton::clicked, this, [this] { targetBands(); });
    connect(hue, &QPushButton::clicked, this, [this] { hueFromPrimaries(); });
    // Must stay in the order of the presets buttons Ac, St, Ph, Df, since the two arrays are
    // matched by index.
    const GmaPreset presetKinds[4] = {GmaPreset::Accurate, GmaPreset::Saturation, GmaPreset::Photo, GmaPreset::Default};
    for (int n = 0; n < 4; ++n) {
        const GmaPreset kind = presetKinds[n];
        connect(presets[n], &QPushButton::clicked, this, [this, kind] { applyPreset(kind); });
        // Any button other than the left reads the preset's section from the profile instead of
        // making the preset anew.
        presets[n]->onOtherPress = [this, kind] { readPreset(kind); };
    }
    for (int n = 0; n < 2; ++n) {
        memories[n]->onPress = [this, n](Qt::MouseButton pressed) {
            GmaRecord& kept = n == 0 ? editorSlots().one : editorSlots().two;
            // A right press stores the record first, so the assignment below copies the same
            // values back. Any other press leaves the slot alone and recalls it.
            if (pressed == Qt::RightButton) kept = record();
            record() = kept;
            context_.ui.beep();
            refresh();
        };
    }
    connect(newRecord, &QPushButton::clicked, this, [this] {
        ResetGmaRecord(record());
        refresh();
    });
    connect(backup, &QPushButton::clicked, this, [this] {
        editorSlots().backup = record();
        context_.ui.beep();
    });
    connect(restore, &QPushButton::clicked, this, [this] {
        record() = editorSlots().backup;
        loadControls();
        context_.ui.beep();
    });
    auto step = [this](double delta) {
        // selected_ is the node last pressed in the hue curves, or -1 after a press beside the
        // nodes; there is nothing to step then.
        if (selected_ < 0) return;
        StepHueParam(record(), selected_, selectedParam_, delta);
        const GmaHueEntry& node = record().hues[std::size_t(selected_)];
        paintHueCurves(node.name + "  " + QString::number(node.params[std::size_t(selectedParam_)], 'f', 3).toStdString());
        paintJcPlot();
        inspect();
    };
    connect(minus, &QPushButton::clicked, this, [step] { step(-0.01); });
    connect(plus, &QPushButton::clicked, this, [step] { step(0.01); });
    connect(shapeLut_, &QPushButton::clicked, this, [this] {
        QColor chosen = QColorDialog::getColor(lutColour_, this);
        // Cancelling the colour dialog gives an invalid colour, which leaves the probe as it was.
        if (chosen.isValid()) probe(chosen);
    });
    connect(inspectButton, &QPushButton::clicked, this, [this] { inspect(); });

    hueCurves_->onMove = [this](QMouseEvent* e) { hueCurveMouse(e, 0); };
    hueCurves_->onPress = [this](QMouseEvent* e) { hueCurveMouse(e, 1); };
    hueCurves_->onRelease = [this](QMouseEvent* e) { hueCurveMouse(e, 2); };
    jcPlot_->onPress = [this](QMouseEvent* e) { jcPlotPress(e); };
    jcPlot_->onMove = [this](QMouseEvent* e) { jcPlotMove(e); };
    auto barProbe = [this](QMouseEvent* e) {
        // Both strips read the upper image, so a press on a lower bar probes the unmapped colour
        // above it, and probe works out the mapped one itself. Row 20 is the middle of the 41
        // rows, and the clamp keeps x inside the image during the read.
        probe(upperBars_->image.pixelColor(std::clamp(int(e->position().x()), 0, upperBars_->width() - 1), 20));
    };
    upperBars_->onPress = barProbe;
    lowerBars_->onPress = barProbe;
    image_->onPress = [this](QMouseEvent* e) {
        // A right press pastes the clipboard image as the new picture and builds the engine's soft
        // proof from it, with the 2000 that Set Preview also offers; other buttons probe the
        // pixel.
        if (e->button() == Qt::RightButton) {
            const QMimeData* data = QApplication::clipboard()->mimeData();
            if (!data || !data->hasImage()) return;
            QImage pasted = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
            showPicture(pasted);
            context_.engine.BuildSoftProof(fromQImage(pasted).raw(), 2000);
            return;
        }
        const QPoint at = e->position().toPoint();
        // Reads picture_, not the image on show, which the soft proof may have painted over. The
        // contains test also covers the case without a picture, whose rectangle is empty.
        if (picture_.rect().contains(at)) probe(picture_.pixelColor(at));
    };

    // Opened on the current profile: the stored preview unmapped as the picture.
    setProfilePath(context_.profilePath);
    // Mapping is switched off just for this render, so that the original colours become picture_,
    // and switched on again afterwards. Without the second call the engine's soft proof would stay
    // unmapped.
    context_.engine.RemapSoftProof(false);
    Bitmap render = context_.engine.softProof().renderDisplay(0, 0);
    if (render) showPicture(toQImage(render.raw()));
    context_.engine.RemapSoftProof(true);
    // If this changes the box, its handler writes the same value back to the mapper and repaints,
    // which does no harm.
    lcMap_->setChecked(context_.engine.mapper().stage1Enabled);
    loadControls();
    paintHueCurves();
    paintJcPlot();
}

// Must run after the root layout is set. Several actions repeat buttons of the window, and the
// Edit items work through the radio buttons so that menu and buttons cannot disagree.
void GmaEditorWindow::buildMenus() {
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu* file = bar->addMenu("&File");
    file->addAction("Open Profile", this, [this] { openProfile(); });
    QMenu* preview = bar->addMenu("&Preview");
    preview->addAction("Set Preview", this, [this] {
        std::optional<std::string> colours = context_.ui.inputBox(kTitle, "Colors=", "2000");
        // Cancel and an empty answer both end the command without a message.
        if (!colours || colours->empty()) return;
        std::optional<std::string> dither = context_.ui.inputBox(kTitle, "Dither Level=", "0");
        if (!dither || dither->empty()) return;
        std::optional<double> n = ParseInputNumber(*colours), d = ParseInputNumber(*dither);
        // A number counts as whole when it equals its own floor: 2000 passes, 2.5 has the floor 2
        // and is refused.
        if (!n || *n != std::floor(*n) || !d || *d != std::floor(*d)) {
            context_.ui.messageBox("'" + (n ? *dither : *colours) + "' is not a valid integer value", kTitle,
                                   MessageButtons::Ok, MessageIcon::Error);
            return;
        }
        if (!picture_.isNull()) context_.engine.BuildSoftProof(fromQImage(picture_).raw(), int32_t(*n));
        context_.ui.beep();
    });
    preview->addAction("Get Preview BM", this, [this] {
        context_.engine.RemapSoftProof(true);
        Bitmap render = context_.engine.softProof().renderDisplay(0, 0);
        if (!render) return;
        QPainter p(&image_->image);
        // Drawn on the displayed image alone. picture_ keeps the original, so later probes and
        // soft proofs still start from unmapped pixels.
        p.drawImage(0, 0, toQImage(render.raw()));
        p.end();
        image_->update();
    });
    preview->addAction("Clear Black Locus", this, [this] {
        context_.engine.models().setMediaBlack({0, 0, 0});
        paintSoftProof();
    });
    QMenu* edit = bar->addMenu("&Edit");
    const char* editItems[6] = {"Hue Shift", "Spread", "Target", "L Skew", "L Range", "C Range"};
    for (int k = 0; k < 6; ++k) {
        // Checking the radio button fires toggled, which calls selectParam; for the button already
        // checked nothing happens.
        QAction* a = edit->addAction(editItems[k], this, [this, k] { params_[k]->setChecked(true); });
        // The Qt codes of the function keys follow one another, so k = 0..5 gives F1..F6.
        a->setShortcut(QKeySequence(Qt::Key_F1 + k));
    }
    QMenu* profile = bar->addMenu("P&rofile");
    profile->addAction("Edit Current", this, [this] {
        if (!context_.profilePath.empty()) context_.shell.openDocument(context_.profilePath);
    });
    QMenu* test = bar->addMenu("&Test");
    test->addAction("Test Black", this, [this] {
        ColourModels& m = context_.engine.models();
        m.setLabWhite(m.mediaWhite());
        m.ReinitModels();
    });
    test->addAction("Set BP crt", this, [this] {
        GamutMapper& m = context_.engine.mapper();
        std::optional<std::string> typed =
            context_.ui.inputBox("BLACKPOINT CRT", "ENTER BLACKPOINT RGB", QString::number(m.jb).toStdString());
        if (!typed || typed->empty()) return;
        std::optional<double> v = ParseInputNumber(*typed);
        if (!v) return;
        m.jb = *v;
        m.RefreshMappedSource();
        paintJcPlot();
    });
    QMenu* gbd = bar->addMenu("&GBD");
    gbd->addAction("Smooth Ha", this, [this] { smooth(SmoothDirection::AlongHue); });
    gbd->addAction("Smooth La", this, [this] { smooth(SmoothDirection::AlongElevation); });
    gbd->addAction("Set Min Angle", this, [this] {
        std::optional<std::string> typed =
            context_.ui.inputBox(kTitle, "Enter Minimum Angle Tolerance ", std::to_string(minAngle_));
        if (!typed || typed->empty()) return;
        std::optional<double> v = ParseInputNumber(*typed);
        if (!v || *v != std::floor(*v)) {
            context_.ui.messageBox("'" + *typed + "' is not a valid integer value", kTitle, MessageButtons::Ok,
                                   MessageIcon::Error);
            return;
        }
        // Reached with a whole number only; cancel, an empty answer and a bad number keep the old
        // tolerance. smooth passes it on at its next run.
        minAngle_ = int(*v);
    });
    gbd->addAction("Save GBD in Profile", this, [this] {
        try {
            WriteBoundary(context_.engine.mapper().destination, context_.engine.mapper().jd,
                          std::filesystem::path(context_.profilePath));
        } catch (const Error& e) {
            context_.ui.messageBox(e.what(), kTitle, MessageButtons::Ok, MessageIcon::Error);
        }
    });
    gbd->addAction("Recalc Polar", this, [this] {
        GamutBoundary& b = context_.engine.mapper().destination;
        for (int i = 0; i < GamutBoundary::kHueSectors; ++i)
            for (int j = 0; j < GamutBoundary::kElevationSectors; ++j) {
                // Comes before the polar values are worked out, so that alpha, theta and r
                // describe the point as this call left it. Taken earlier, they could disagree with
                // the cell's own coordinates.
                ConstrainCell(b, i, j);
                GamutCell& cell = b.cell(i, j);
                GamutPolar polar = polarOf(cell.point());
                cell.alpha = float(polar.alpha), cell.theta = float(polar.theta), cell.r = float(polar.r);
            }
        paintJcPlot();
    });
    QAction* create = gbd->addAction("Create GBD");
    create->setEnabled(false);  // no action is defined for it
}

// Path and caption change together here. Code that sets context_.profilePath directly would leave
// the old name on the button.
void GmaEditorWindow::setProfilePath(const std::string& path) {
    context_.profilePath = path;
    profileLabel_->setText(path.empty() ? "Click to Load Profile" : QString::fromStdString(path));
}

// Switches to another profile: path first, then the media white and black, then the destination
// boundary. If the boundary cannot be read, a message appears and the new path, white and black
// stay in force.
void GmaEditorWindow::openProfile() {
    const QString start = QString::fromStdString(context_.profilePath);
    QString file = QFileDialog::getOpenFileName(this, "Open Profile", start, "*.ICC (*.ICC *.icc);;*.INI (*.INI *.ini)");
    if (file.isEmpty()) return;
    setProfilePath(file.toStdString());
    IniFile profile{std::filesystem::path(context_.profilePath)};
    ColourModels& models = context_.engine.models();
    Xyz white{profile.readFloat("WhitePoint", "Xn", 0.968), profile.readFloat("WhitePoint", "Yn", 1.0),
              profile.readFloat("WhitePoint", "Zn", 0.8867)};
    // Scales the white to Y = 1: X 0.72, Y 0.8 becomes X 0.9, Y 1. A Y of zero or less is left
    // alone, since it cannot be divided by.
    if (white.y > 0) white = {white.x / white.y, 1.0, white.z / white.y};
    models.setMediaWhite(white);
    models.setMediaBlack({profile.readFloat("BlackPoint", "Xn", 0), profile.readFloat("BlackPoint", "Yn", 0),
                          profile.readFloat("BlackPoint", "Zn", 0)});
    try {
        context_.engine.mapper().ReadDestination(profile);
    } catch (const Error& e) {
        context_.ui.messageBox(e.what(), kTitle, MessageButtons::Ok, MessageIcon::Error);
    }
    paintJcPlot();
}

// Also called by the radio buttons' own toggled signal. The isChecked test stops the two from
// calling each other without end.
void GmaEditorWindow::selectParam(int k) {
    selectedParam_ = k;
    if (!params_[k]->isChecked()) params_[k]->setChecked(true);
    paintHueCurves();
}

// Wraps any angle into 0..359. The % operator keeps the sign, so -30 stays -30, becomes 330 with
// the 360 added, and the second % leaves it; 360 becomes 0. Negative angles do occur, since probe
// gets its hue from atan2.
void GmaEditorWindow::setHue(int degrees) { hueBar_->setValue(((degrees % 360) + 360) % 360); }

// Copies the record into the controls. The signals still fire, and loading_ tells the handlers to
// skip painting, so callers repaint by themselves afterwards.
void GmaEditorWindow::loadControls() {
    loading_ = true;
    const GmaRecord& r = record();
    // A changed bar writes its value back into the record through its handler. That touches just
    // its own element, so the elements still to be read are not disturbed.
    for (int g = 0; g < 5; ++g) globals_[g]->setValue(nint(r.global[std::size_t(kGlobalIndex[g])] * 100));
    intent_->setCurrentIndex(r.intent);
    // A method number outside the list shows as no selection, while the record keeps the number.
    method_->setCurrentIndex(r.method >= 0 && r.method < method_->count() ? r.method : -1);
    desc_->setText(QString::fromStdString(r.desc));
    loading_ = false;
}

void GmaEditorWindow::refresh() {
    loadControls();
    paintHueCurves();
    paintJcPlot();
    // Last because it can be slow and lets other events in; by then the controls and plots already
    // show the new record.
    paintSoftProof();
}

// Redraws the curve of the selected parameter from scratch, so marks painted over the old image
// vanish. topLeft is an optional text, used for the name and value of a node being changed.
void GmaEditorWindow::paintHueCurves(const std::string& topLeft) {
    QImage& image = hueCurves_->image;
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QColor(128, 128, 128));
    // The middle of the 150 rows, as a reference line for the curve.
    p.drawLine(0, 75, 360, 75);
    const GmaRecord& r = record();
    for (const GmaHueEntry& hue : r.hues) {
        p.setPen(editorColour(hue.colour));
        const int x = nint(hue.angle / kDegree);
        p.drawLine(x, 0, x, 150);
    }
    p.setPen(Qt::black);
    const int current = hueBar_->value();
    p.drawLine(current, 150, current, 120);
    p.drawText(current + 2, 125 + p.fontMetrics().ascent() - 4, QString::number(current));
    const auto k = std::size_t(selectedParam_);
    // The pixel position of a node, moved by whole turns in degrees so that the curve can run over
    // both ends of the hue axis.
    auto node = [&](int n, double shift) {
        const GmaHueEntry& hue = r.hues[std::size_t(n)];
        return QPoint(nint(hue.angle / kDegree + shift), HueCurveY(hue.params[k]));
    };
    // Hue is circular, so the line starts from the last node one turn back and ends at the first
    // node one turn on. A last node at 330 degrees starts the line at x -30, and the image edge
    // cuts off what lies outside.
    QPoint from = node(11, -360);
    for (int n = 0; n < 12; ++n) {
        QPoint to = node(n, 0);
        p.drawLine(from, to);
        p.drawEllipse(QRect(QPoint(to.x() - 4, to.y() - 4), QPoint(to.x() + 5, to.y() + 5)));
        from = to;
    }
    p.drawLine(from, node(0, 360));
    if (!topLeft.empty()) p.drawText(2, p.fontMetrics().ascent() + 1, QString::fromStdString(topLeft));
    p.end();
    hueCurves_->update();
}

// First stage of the mapping: changes j and c in place for a hue in radians. It goes before
// gamutClip wherever both are used.
void GmaEditorWindow::lcTransform(double& j, double& c, double hue) const {
    context_.engine.mapper().AdjustLightnessChroma(j, c, hue);
}

// Second stage: brings the colour into the destination in place. Any method number other than 1
// and 3 gets the knee compression, including numbers the method list does not show.
void GmaEditorWindow::gamutClip(double& j, double& a, double& b) const {
    const GamutMapper& m = context_.engine.mapper();
    switch (m.record.method) {
    case 1: m.KClip(j, a, b); break;
    case 3: m.PerceptualCompression(j, a, b); break;
    default: m.KneeCompression(j, a, b); break;
    }
}

// Redraws the lightness-chroma section at the hue bar's angle. The layers go from back to front:
// target band, transformed grid, target line, method 1's cusp lines, then the two gamut outlines
// and the source cusp.
void GmaEditorWindow::paintJcPlot() {
    // loadControls moves several controls in a row, and each would otherwise cause a full repaint
    // from a half-loaded record.
    if (loading_) return;
    GamutMapper& m = context_.engine.mapper();
    // The record may have changed since the last paint. The green outline is drawn from the mapped
    // source, so that is renewed first.
    m.RefreshMappedSource();
    paintHueBars();
    const GmaRecord& r = m.record;
    const double h = hueBar_->value() * kDegree;
    auto P = [&](int k) { return HueParam(r, k, h); };
    // Parameter 2 places the target lightness and parameter 1 sets the half-width of the band.
    // With 0.2 and 0.4, T is 60 and S is 20, so the band runs from 40 to 80; the next line keeps
    // it within 1..99.
    const double T = 50 + 50 * P(2), S = 50 * P(1);
    const double jlo = std::max(1.0, T - S), jhi = std::min(99.0, T + S);
    // A hue shift of 1 stands for 50 degrees, so 0.1 moves the hue by 5 degrees. The destination
    // is drawn at the shifted hue and the source at the unshifted one.
    const double hs = h + P(0) * 50 * kDegree;
    QImage& image = jcPlot_->image;
    image.fill(Qt::white);
    QPainter p(&image);
    // Method 1 has no band; it gets the cusp lines further down instead.
    if (r.method != 1) {
        p.fillRect(QRect(jc(jhi, 0), jc(jlo, 200)), Qt::yellow);
        p.setPen(QColor(0, 0, 128));
        p.drawLine(jc(jlo, 0), jc(jlo, 200));
        p.drawLine(jc(jhi, 0), jc(jhi, 200));
    }
    p.setPen(QColor(192, 192, 192));
    // j and c come in by value, so the transform changes copies and not the loop counters. The
    // grid therefore shows how an even 10 by 10 raster is bent by the first stage.
    auto transformed = [&](double j, double c) {
        lcTransform(j, c, h);
        return jc(j, c);
    };
    for (int J = 0; J <= 100; J += 10) {
        QPoint from = transformed(J, 0);
        for (int C = 10; C <= 200; C += 10) {
            QPoint to = transformed(J, C);
            p.drawLine(from, to);
            from = to;
        }
    }
    for (int C = 0; C <= 200; C += 10) {
        QPoint from = transformed(0, C);
        for (int J = 10; J <= 100; J += 10) {
            QPoint to = transformed(J, C);
            p.drawLine(from, to);
            from = to;
        }
    }
    p.setPen(Qt::black);
    p.drawLine(jc(T, 0), jc(T, 200));
    QPoint t0 = jc(T, 0);
    p.drawEllipse(QRect(QPoint(-4, t0.y() - 4), QPoint(5, t0.y() + 5)));
    if (r.method == 1) {
        // For method 1 parameter 1 gives a chroma: 0 puts the cusp at 50. The lines run to twice
        // the distance, with the cusp as midpoint: from black 10 through T 60, ck 50 they end at J
        // 110, C 100, and the image edge cuts them off.
        const double ck = 50 + 50 * P(1), jk = m.jd;
        QPoint cusp = jc(T, ck);
        p.drawEllipse(QRect(QPoint(cusp.x() - 4, cusp.y() - 4), QPoint(cusp.x() + 5, cusp.y() + 5)));
        // black to cusp and white to cusp, each carried on beyond the cusp
        p.drawLine(jc(jk, 0), jc(2 * T - jk, 2 * ck));
        p.drawLine(jc(100, 0), jc(2 * T - 100, 2 * ck));
    }
    // Draws a boundary section from its black point through 21 boundary points up to J 100. Given
    // a cusp pointer, it also records the point of greatest chroma, keeping the first of equal
    // ones.
    auto outline = [&](const GamutBoundary& b, double black, double hue, QColor colour, CuspPoint* cusp) {
        p.setPen(colour);
        QPoint from = jc(black, 0);
        for (int i = 0; i <= 20; ++i) {
            GamutPoint q = BoundaryPointAtHue(b, i, hue);
            const double c = std::hypot(q.ac, q.bc);
            if (cusp && c > cusp->c) *cusp = {q.j, c};
            QPoint to = jc(q.j, c);
            p.drawLine(from, to);
            from = to;
        }
        p.drawLine(from, jc(100, 0));
    };
    outline(m.destination, m.jd, hs, Qt::blue, nullptr);
    CuspPoint cusp;
    // Has to come before the two cusp lines below, since this call fills in the cusp they start
    // from.
    outline(m.mappedSource, m.js, h, Qt::darkGreen, &cusp);
    p.setPen(QPen(Qt::blue, 1, Qt::DotLine));
    // Joins the source cusp to the nearest lightness of the band on the axis. With a band of
    // 40..80 a cusp at J 85 is tied to 80, while one inside the band gives a level line.
    p.drawLine(jc(std::clamp(cusp.j, jlo, jhi), 0), jc(cusp.j, cusp.c));
    p.setPen(QColor(0, 0, 128));
    p.drawLine(jc(cusp.j, 0), jc(cusp.j, cusp.c));
    p.end();
    jcPlot_->update();
}

// Fills the plot with the display colours of the plane at the present hue, mapped or not.
// onlyWhite spares pixels that already carry a line or an earlier fill.
void GmaEditorWindow::fillJcPlane(bool mapped, bool onlyWhite) {
    // Kept so that the refill after a hue change uses the same kind of colours.
    lastFillMapped_ = mapped;
    ColourModels& models = context_.engine.models();
    const double h = hueBar_->value() * kDegree;
    QImage& image = jcPlot_->image;
    for (int J = 100; J >= 0; --J)
        for (int C = 0; C <= 200; ++C) {
            Jab jab{double(J), C * std::cos(h), C * std::sin(h)};
            if (mapped) context_.engine.mapper().MapColour(jab.j, jab.ac, jab.bc);
            // Cleared before each conversion, so that the flag read afterwards belongs to this
            // colour and not to an earlier one. Flagged colours are painted white.
            models.OutOfGamut = false;
            QColor colour = qcolour(models.JabToRgb(jab));
            if (models.OutOfGamut) colour = Qt::white;
            const int x = 2 * C, y = 2 * (100 - J);
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    // Each colour is a block of 2 by 2 pixels. C 200 starts at x 400 and J 0 at y
                    // 200, both just outside the 400 by 200 image.
                    if (x + dx >= image.width() || y + dy >= image.height()) continue;
                    if (onlyWhite && image.pixelColor(x + dx, y + dy) != QColor(Qt::white)) continue;
                    image.setPixelColor(x + dx, y + dy, colour);
                }
        }
    jcPlot_->update();
}

// Samples the source boundary at the present hue from bottom to top, with the source colours in
// the upper strip and their mapped versions in the lower one.
void GmaEditorWindow::paintHueBars() {
    const int n = bars_->value();
    ColourModels& models = context_.engine.models();
    const GamutMapper& m = context_.engine.mapper();
    const double h = hueBar_->value() * kDegree;
    for (ImageBox* box : {upperBars_, lowerBars_}) box->image.fill(palette().color(QPalette::Window));
    if (n >= 1) {
        QPainter upper(&upperBars_->image), lower(&lowerBars_->image);
        const int W = upperBars_->width(), H = upperBars_->height();
        for (int b = 0; b < n; ++b) {
            // The middle of each of n equal slices from -90 to 90 degrees: five bars give -72,
            // -36, 0, 36 and 72. Taking the middles avoids the two poles.
            const double e = ((b + 0.5) * 180.0 / n - 90) * kDegree;
            const double radius = BoundaryRadius(m.source, 0, 300, e, h, m.jd);
            GamutPoint q = pointOf(h, e, radius);
            Jab jab{q.j, q.ac, q.bc};
            // Multiplying before dividing spreads the rounding: 353 pixels in five bars start at
            // 0, 70, 141, 211 and 282, with no gap and no strip left over at the right.
            QRect bar(QPoint(b * W / n, 0), QPoint((b + 1) * W / n, H));
            upper.fillRect(bar, qcolour(models.JabToRgb(jab)));
            // Changes jab in place, so the upper bar must be painted before this call.
            m.MapColour(jab.j, jab.ac, jab.bc);
            lower.fillRect(bar, qcolour(models.JabToRgb(jab)));
        }
    }
    upperBars_->update();
    lowerBars_->update();
}

// Offers two previews. Quick map redraws the engine's stored soft proof, and DrawPreview converts
// the picture pixel by pixel; with both ticked the second paints over the first.
void GmaEditorWindow::paintSoftProof() {
    if (quickMap_->isChecked()) {
        context_.engine.RemapSoftProof(true);
        Bitmap render = context_.engine.softProof().renderDisplay(0, 0);
        if (render) {
            QPainter p(&image_->image);
            p.drawImage(0, 0, toQImage(render.raw()));
        }
        image_->update();
    }
    if (!drawPreview_->isChecked() || loading_ || picture_.isNull()) return;
    // Cleared at the start of a run, so an earlier Esc or mouse press does not stop this one.
    abort_ = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ColourModels& models = context_.engine.models();
    const GamutMapper& m = context_.engine.mapper();
    QImage& out = image_->image;
    for (int y = 0; y < picture_.height(); ++y) {
        {
            // The inner block ends the painter before the pixels of the same image are written
            // below. The black line marks the row being worked on and is then overwritten by it.
            QPainter progress(&out);
            progress.setPen(Qt::black);
            progress.drawLine(0, y, picture_.width(), y);
        }
        // Every third row the image is shown and waiting events are handled. Esc and presses on
        // the hue curves get through here and set abort_; without this call the run could not be
        // stopped.
        if (y % 3 == 0) {
            image_->update();
            QApplication::processEvents();
        }
        if (abort_) {
            // Override cursors are stacked, so each way out must take off the one set above, or
            // the wait cursor would remain. The rows finished so far stay on show.
            QApplication::restoreOverrideCursor();
            context_.ui.beep();
            return;
        }
        for (int x = 0; x < picture_.width(); ++x) {
            // Reads from picture_ and writes to the displayed image, so a repeated run starts from
            // the original and mappings do not pile up.
            QColor c = picture_.pixelColor(x, y);
            Jab jab = models.RgbToJab(c.red(), c.green(), c.blue());
            models.CorrectBlackChroma(jab);
            if (gm_->isChecked()) {
                // The first stage works on chroma and hue, the clip on the two colour axes, so the
                // colour is converted there and back between them. With GM off both stages are
                // skipped.
                double chroma = std::hypot(jab.ac, jab.bc), hue = std::atan2(jab.bc, jab.ac);
                m.AdjustLightnessChroma(jab.j, chroma, hue);
                jab.ac = chroma * std::cos(hue), jab.bc = chroma * std::sin(hue);
                gamutClip(jab.j, jab.ac, jab.bc);
            }
            out.setPixelColor(x, y, qcolour(mon_->isChecked() ? models.JabToMonitorRgb(jab) : models.JabToRgb(jab)));
        }
    }
    QApplication::restoreOverrideCursor();
    image_->update();
}

// Keeps the original in picture_ and gives the box its own copy to paint on; QImage separates the
// two at the first write. The fixed size keeps mouse positions equal to pixel positions.
void GmaEditorWindow::showPicture(const QImage& picture) {
    picture_ = picture.convertToFormat(QImage::Format_RGB32);
    image_->setFixedSize(picture_.size());
    image_->image = picture_;
    image_->update();
}

// Handles the hue curves' mouse events, with kind 0 for a move, 1 for a press and 2 for a release.
// A press picks the node, moves drag it, and the release brings the soft proof up to date.
void GmaEditorWindow::hueCurveMouse(QMouseEvent* e, int kind) {
    const int x = int(e->position().x()), y = int(e->position().y());
    GmaRecord& r = record();
    if (kind == 1) {  // press
        // Stops a soft proof that is still running, since the record is about to change under it.
        abort_ = true;
        hovered_ = HueCurveNodeAt(r, selectedParam_, x, y);
        // Outlives the drag, so the step buttons work on this node afterwards. A press beside the
        // nodes gives -1 and clears the selection.
        selected_ = hovered_;
        dragging_ = hovered_ >= 0;
        return;
    }
    if (kind == 2) {  // release
        dragging_ = false;
        paintHueCurves();
        paintJcPlot();
        paintSoftProof();
        return;
    }
    if (!dragging_) {
        hovered_ = HueCurveNodeAt(r, selectedParam_, x, y);
        hueCurves_->setCursor(hovered_ >= 0 ? Qt::CrossCursor : Qt::ArrowCursor);
        // Wipes the small circle of the previous move before a new one is drawn at the curve's
        // height under the mouse.
        paintHueCurves();
        QPainter p(&hueCurves_->image);
        p.setPen(Qt::black);
        const int vy = HueCurveY(HueParam(r, selectedParam_, x * kDegree));
        p.drawEllipse(QRect(QPoint(x - 3, vy - 3), QPoint(x + 3, vy + 3)));
        p.end();
        hueCurves_->update();
        return;
    }
    abort_ = true;
    DragHueNode(r, hovered_, selectedParam_, y, e->modifiers() & Qt::ControlModifier);
    const GmaHueEntry& node = r.hues[std::size_t(hovered_)];
    // Comes before the repaint below: when the hue changes, the bar's handler redraws the curves
    // without a text, which would wipe the name and value of the node.
    setHue(nint(node.angle / kDegree));
    paintHueCurves(node.name + "  " + QString::number(node.params[std::size_t(selectedParam_)], 'f', 3).toStdString());
    paintJcPlot();
}

void GmaEditorWindow::jcPlotPress(QMouseEvent* e) {
    // The fixed point is J 46, C 1 in plot pixels, as (200 - 108) / 2 is 46 and 2 / 2 is 1.
    QPoint at = fixedClick_->isChecked() ? QPoint(2, 108) : e->position().toPoint();
    const double h = hueBar_->value() * kDegree;
    double j = (200 - at.y()) / 2.0, c = at.x() / 2.0, a = c * std::cos(h), b = c * std::sin(h);
    // Only the clip is applied to the clicked point, not the first stage. The red line runs from
    // the click to the clipped colour, over the present plot, and stays until the next repaint.
    gamutClip(j, a, b);
    QPoint clipped = jc(j, std::hypot(a, b));
    QPainter p(&jcPlot_->image);
    p.setPen(Qt::red);
    p.drawLine(at, clipped);
    p.drawEllipse(QRect(clipped - QPoint(3, 3), clipped + QPoint(3, 3)));
    if (e->modifiers() & Qt::ShiftModifier) {
        p.setPen(Qt::black);
        // Four ellipses around the click, each reaching 30 pixels further sideways and 15 further
        // up and down, that is 15 units of chroma and 7.5 of lightness.
        for (int i = 0; i <= 3; ++i)
            p.drawEllipse(QRect(QPoint(at.x() - 30 * i - 20, at.y() - 15 * i - 10),
                                QPoint(at.x() + 30 * i + 21, at.y() + 15 * i + 11)));
    }
    p.end();
    jcPlot_->update();
}

void GmaEditorWindow::jcPlotMove(QMouseEvent* e) {
    const double h = hueBar_->value() * kDegree;
    const QPoint at = e->position().toPoint();
    double j = (200 - at.y()) / 2.0, c = at.x() / 2.0, a = c * std::cos(h), b = c * std::sin(h);
    // The swatch shows the colour under the mouse, or with Ctrl held its clipped version.
    if (e->modifiers() & Qt::ControlModifier) gamutClip(j, a, b);
    setSwatch(shape5_, qcolour(context_.engine.models().JabToRgb(Jab{j, a, b})));
}

// Follows one display colour through both mapping stages: moves the hue bar to it, marks the point
// after the first stage and after the clip, and shows the colour before and after in two swatches.
void GmaEditorWindow::probe(QColor colour) {
    setSwatch(shape1_, colour);
    ColourModels& models = context_.engine.models();
    Jab jab = models.RgbToJab(colour.red(), colour.green(), colour.blue());
    models.CorrectBlackChroma(jab);
    double c = std::hypot(jab.ac, jab.bc), h = std::atan2(jab.bc, jab.ac);
    // With signals on, the bar's handler would repaint the curves and the plot a second time.
    // Since it is held back, the hue label is set by hand.
    hueBar_->blockSignals(true);
    setHue(nint(h / kDegree));
    hueLabel_->setText(QString::number(hueBar_->value()));
    hueBar_->blockSignals(false);
    paintHueCurves();
    // Clears the plot image, so it has to come before the marks are drawn.
    paintJcPlot();
    double j = jab.j;
    lcTransform(j, c, h);
    double a = c * std::cos(h), b = c * std::sin(h);
    QPoint from = jc(j, c);
    gamutClip(j, a, b);
    QPoint to = jc(j, std::hypot(a, b));
    QPainter p(&jcPlot_->image);
    p.setPen(Qt::black);
    p.drawEllipse(QRect(from - QPoint(4, 4), from + QPoint(5, 5)));
    p.setPen(Qt::red);
    p.drawLine(from, to);
    p.drawEllipse(QRect(to - QPoint(3, 3), to + QPoint(3, 3)));
    p.end();
    jcPlot_->update();
    setSwatch(shape2_, qcolour(models.JabToRgb(Jab{j, a, b})));
    // Remembered for INSPECT, which can then be pressed later; with LUT ticked the lookup follows
    // at once.
    lutColour_ = colour;
    shapeLut_->setStyleSheet(QString("background-color: %1;").arg(colour.name()));
    if (lut_->isChecked()) inspect();
}

// Looks up the last probed colour and shows the report and the six ink amounts. The report also
// replaces the clipboard's contents each time, including after step buttons and probes with LUT
// ticked.
void GmaEditorWindow::inspect() {
    InspectResult r = InspectColour(context_.engine, lutColour_.red(), lutColour_.green(), lutColour_.blue());
    memo_->setPlainText(QString::fromStdString(r.text()).replace("\r\n", "\n"));
    for (int n = 0; n < 6; ++n) {
        // The bar is limited to its range, while the label shows the number as it came.
        inkBars_[n]->setValue(std::clamp(r.inks[std::size_t(n)], 0, 255));
        inkLabels_[n]->setText(QString::number(r.inks[std::size_t(n)]));
    }
    QApplication::clipboard()->setText(QString::fromStdString(r.text()));
}

// Gives no value both for a cancelled box and for text that is not a number, so callers treat the
// two alike and stop.
std::optional<double> GmaEditorWindow::askNumber(const char* caption, const char* prompt, const char* initial) {
    std::optional<std::string> typed = context_.ui.inputBox(caption, prompt, initial);
    if (!typed) return std::nullopt;
    return ParseInputNumber(*typed);
}

void GmaEditorWindow::readFromProfile() {
    try {
        IniFile profile{std::filesystem::path(context_.profilePath)};
        context_.engine.mapper().ReadGmaSection(record(), section_->currentText().toStdString(), profile);
    } catch (const Error& e) {
        context_.ui.messageBox(e.what(), kTitle, MessageButtons::Ok, MessageIcon::Error);
    }
    // Turns the first stage on through the box's handler, also when reading failed and a message
    // was shown.
    lcMap_->setChecked(true);
    refresh();
}

void GmaEditorWindow::writeToProfile() {
    if (context_.ui.messageBox("Write GMA to Profile?", kTitle, MessageButtons::YesNo, MessageIcon::Question) !=
        MessageAnswer::Yes)
        return;
    // Description and intent have no handlers, so they reach the record only here, once the
    // question was answered with Yes. Until then loadControls can replace what was typed.
    record().desc = desc_->text().left(GmaRecord::kDescMax).toStdString();
    record().intent = std::max(0, intent_->currentIndex());
    try {
        WriteGmaSection(record(), section_->currentText().toStdString(), std::filesystem::path(context_.profilePath));
        context_.ui.beep();
    } catch (const Error& e) {
        context_.ui.messageBox(e.what(), kTitle, MessageButtons::Ok, MessageIcon::Error);
    }
}

void GmaEditorWindow::targetBands() {
    std::optional<double> f = askNumber("Set KPOINT", "Enter the amount 0..1.0 % of Cusp L*", "0.80");
    if (!f) return;
    std::optional<double> d = askNumber("Set KPOINT", "Enter the amount 0..100 +above BP L*", "8");
    // Both answers are needed before the record is touched, so cancelling either leaves it as it
    // was.
    if (!d) return;
    SetTargetBands(record(), context_.engine.mapper().destination, context_.engine.mapper().jd, *f, *d);
    paintHueCurves();
    paintJcPlot();
}

void GmaEditorWindow::spreads() {
    std::optional<double> amount = askNumber("Set KPOINT", "Enter the amount of CUSP Chroma 0-1.0", "0.66");
    if (!amount) return;
    SetSpreadsFromCusps(record(), context_.engine.mapper().destination, *amount);
    paintHueCurves();
    paintJcPlot();
}

void GmaEditorWindow::hueFromPrimaries() {
    std::optional<double> amount = askNumber("Set HueShift", "Enter the amount of Hue Shift 0-1.0", "1.0");
    // An amount of 0 is treated like a cancelled box and keeps the present shifts.
    if (!amount || *amount == 0) return;
    std::optional<InkPrimaryHues> primaries = context_.inkPrimaries;
    // Primaries handed in by the caller go first; the profile's device table is the fallback, and
    // if that gives none either, the user is asked to load it.
    if (!primaries) primaries = InkPrimaryHuesFromDeviceTable(context_.engine);
    if (!primaries) {
        context_.ui.messageBox("The ink primaries come from the profile's device table: load the profile with it "
                               "(\"Load\") first.",
                               kTitle, MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    SetHueShiftsFromPrimaries(record(), *primaries, *amount);
    paintHueCurves();
}

// Makes a record from a preset, shows it and offers to write it to the preset's own section.
// Default asks no questions.
void GmaEditorWindow::applyPreset(GmaPreset preset) {
    PresetInputs inputs;
    const GamutMapper& m = context_.engine.mapper();
    // The new record comes first, then the preset's questions.
    if (preset == GmaPreset::Accurate || preset == GmaPreset::Photo) {
        record().reset();
        std::optional<double> f = askNumber("Set KPOINT", "Enter the amount 0..1.0 % of Cusp L*", "0.80");
        // The second question appears only if the first got a number. Since the record was already
        // reset, leaving here must refresh the views.
        std::optional<double> d = f ? askNumber("Set KPOINT", "Enter the amount 0..100 +above BP L*", "8") : std::nullopt;
        if (!f || !d) {
            refresh();
            return;
        }
        inputs.bandFraction = *f, inputs.bandOffset = *d;
    } else if (preset == GmaPreset::Saturation) {
        record().reset();
        std::optional<double> amount = askNumber("Set KPOINT", "Enter the amount of CUSP Chroma 0-1.0", "0.66");
        if (!amount) {
            refresh();
            return;
        }
        inputs.spreadAmount = *amount;
    }
    PresetOutcome outcome = ApplyPreset(record(), preset, m.destination, m.jd, inputs);
    // Selected before the write at the end, which takes its target section from this box.
    section_->setCurrentText(QString::fromStdString(outcome.section));
    loadControls();
    // Set after loadControls, which would overwrite them from the record. writeToProfile then
    // carries both from the controls into the record.
    desc_->setText(QString::fromStdString(outcome.desc));
    intent_->setCurrentIndex(outcome.intent);
    context_.ui.beep();
    paintHueCurves();
    paintJcPlot();
    writeToProfile();
}

// Counterpart of applyPreset: selects the same kind of section and reads it, which replaces the
// record being edited.
void GmaEditorWindow::readPreset(GmaPreset preset) {
    section_->setCurrentText(QString::fromStdString(PresetSection(preset)));
    readFromProfile();
}

// Smooths the destination boundary in one direction. The callbacks keep the window responding and
// report the seconds since the start. After an error changed is still false, so the message comes
// without a beep.
void GmaEditorWindow::smooth(SmoothDirection direction) {
    const auto start = std::chrono::steady_clock::now();
    bool changed = false;
    try {
        changed = SmoothPrinterBoundary(
            context_.engine.mapper().destination, direction, minAngle_, context_.engine.mapper().jd,
            [] { QApplication::processEvents(); },
            [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); });
    } catch (const Error& e) {
        context_.ui.messageBox(e.what(), kTitle, MessageButtons::Ok, MessageIcon::Error);
    }
    paintJcPlot();
    if (changed) context_.ui.beep();
}

void GmaEditorWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // paintSoftProof sees this after its next round of event handling; with no run under way
        // it has no effect.
        abort_ = true;
        return;  // no Cancel: Esc only stops the soft proof
    }
    QDialog::keyPressEvent(event);
}

// Blocks until the window is closed. The window gets its own copy of the context, but edits go
// into the engine as they are made, and closing does not take them back.
void runGmaEditor(QWidget* parent, const GmaEditorContext& context) {
    GmaEditorWindow editor(context, parent);
    editor.exec();
}

}  // namespace vz
