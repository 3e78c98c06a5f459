/*
 * Builds a two-tab form for the driver's custom page settings and keeps a working copy of the
 * driver state behind it. Data moves through one plain record: fields() reads the widgets into it,
 * showFields() writes it back, and helper functions convert between it and the driver state. Most
 * handlers change the record or the working copy and then show the outcome again, so the widgets
 * display what the state holds. While showFields() runs, a flag mutes the handlers that would
 * otherwise react to its own changes. The owner passes a state in with showSettings(), collects it
 * with takeSettings() and hears of changes through onChanged.
 */
#include "ui/custom_page_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/metric_number_box.h"

namespace vz {

// The inks of the ink set in the "Inkset#" edit, as a row of swatches.
class InkSetPicture final : public QWidget {
public:
    explicit InkSetPicture(QWidget* parent) : QWidget(parent) {
        setObjectName("inkSetPicture");
        // Room for eight swatches 18 pixels apart plus a pixel at either side: 8 * 18 + 2 = 146.
        // The largest sets below have eight inks, so a longer set needs a wider widget.
        setFixedSize(8 * 18 + 2, 22);
    }
    void setInkSet(int inkSet) {
        inkSet_ = inkSet;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        static const QColor k(0, 0, 0), c(0, 160, 230), m(230, 0, 130), y(255, 230, 0), orange(255, 130, 0),
            green(0, 160, 70), lc(130, 210, 245), lm(245, 150, 200), mc(70, 185, 240), mm(240, 90, 170);
        // The ink set number is the index here: 0 is the plain four inks, 1 and 2 have six, 3 and
        // 4 have eight. The order must stay in step with the items of the ink set list.
        static const std::vector<std::vector<QColor>> sets{
            {k, c, m, y}, {k, c, m, y, orange, green}, {k, c, m, y, lc, lm},
            {k, c, m, y, orange, green, lc, lm}, {k, c, m, y, lc, lm, mc, mm}};
        // The number box goes up to 99 and the start value is -1, so numbers without an entry do
        // occur; they leave the widget blank.
        if (inkSet_ < 0 || inkSet_ >= int(sets.size())) return;  // no picture for this ink set
        QPainter p(this);
        int x = 1;
        for (const QColor& ink : sets[std::size_t(inkSet_)]) {
            p.fillRect(x, 2, 16, 18, ink);
            p.setPen(Qt::black);
            // A one pixel pen covers one pixel more than the given size, so 15 by 17 outlines
            // exactly the 16 by 18 fill.
            p.drawRect(x, 2, 15, 17);
            x += 18;
        }
    }

private:
    // No picture until the first setInkSet().
    int inkSet_ = -1;
};

namespace {

// A page outline in the proportions of a standard size, 33 pixels wide at most.
QIcon pageIcon(int index) {
    QPixmap picture(33, 40);
    picture.fill(Qt::transparent);
    const std::optional<std::pair<float, float>> size = standardSizeOf(standardSizeItem(index), false);
    QPainter p(&picture);
    p.setPen(QColor(60, 60, 60));
    // An item without fixed dimensions gets a dashed outline instead of a page in proportion.
    if (!size) {
        p.setPen(QPen(QColor(60, 60, 60), 1, Qt::DashLine));
        p.drawRect(6, 2, 20, 34);
        return QIcon(picture);
    }
    // The smaller ratio makes the page fit both limits, 31 wide and 38 high. A size of 62 by 64
    // gives 0.5 and 0.59, so 0.5 is used and the page becomes 31 by 32 pixels. The unit of the
    // size cancels out.
    const double scale = std::min(31.0 / size->first, 38.0 / size->second);
    // At least 6 pixels either way, so a very long or narrow size remains visible.
    const int w = std::max(6, int(size->first * scale)), h = std::max(6, int(size->second * scale));
    // Centred across and resting on a common base line: the 31 by 32 page starts at x = 1, y = 7.
    // Width and height are one less because the outline adds a pixel.
    const QRect page((33 - w) / 2, 39 - h, w - 1, h - 1);
    p.fillRect(page, Qt::white);
    p.drawRect(page);
    // The folded corner takes a quarter of the shorter side, 7 pixels for a page of 31 by 32.
    const int fold = std::min(w, h) / 4;
    p.drawLine(page.right() - fold, page.top(), page.right(), page.top() + fold);
    return QIcon(picture);
}

// Entries are whole numbers from 0 to maximum; a larger value set from code is cut to maximum.
QSpinBox* spinEdit(const char* name, int maximum, QWidget* parent) {
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(name);
    edit->setRange(0, maximum);
    return edit;
}

}  // namespace

CustomPageForm::CustomPageForm(QWidget* parent) : QWidget(parent) {
    setObjectName("customform");
    setWindowTitle("Custom Properties");
    pages_ = new QTabWidget(this);
    pages_->setObjectName("pages");
    // Both tabs have to be built before showSettings(), which writes to widgets on either of them.
    properties_ = buildProperties();
    pageSize_ = buildPageSize();
    pages_->addTab(properties_, "Properties");
    pages_->addTab(pageSize_, "Page Size");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    // Gives the working copy defined values before they are shown for the first time.
    working_.setDeviceDefaults();
    showSettings();
}

QWidget* CustomPageForm::buildProperties() {
    // Made without a parent; addTab() in the constructor takes ownership.
    auto* page = new QWidget;
    page->setObjectName("TabProperties");
    auto* title = new QLabel("Custom Properties", page);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    auto* driver = new QLabel("Vezezu DO Series Driver V2", page);

    auto* model = new QGroupBox("Model", page);
    // Radio buttons under one parent exclude each other, so the two widths need their own group
    // box to stay apart from other pairs.
    narrow_ = new QRadioButton("42 Inch", model);
    narrow_->setObjectName("narrow");
    wide_ = new QRadioButton("52 Inch", model);
    wide_->setObjectName("wide");
    auto* modelRow = new QHBoxLayout(model);
    modelRow->addWidget(narrow_);
    modelRow->addWidget(wide_);
    modelRow->addStretch(1);

    auto* general = new QGroupBox("General Settings", page);
    inkSet_ = new QComboBox(general);
    inkSet_->setObjectName("inkSet");
    // The length is passed along because a string_view need not end in a zero byte.
    for (std::string_view item : customInkSetItems()) inkSet_->addItem(QString::fromUtf8(item.data(), int(item.size())));
    inkSetNumber_ = spinEdit("inkSetNumber", 99, general);
    inkSetNumber_->setPrefix("Inkset# ");
    // Display only for the user; the value comes from the ink set list or from showFields().
    inkSetNumber_->setEnabled(false);
    inkSetPicture_ = new InkSetPicture(general);
    dotStyle_ = new QComboBox(general);
    dotStyle_->setObjectName("dotStyle");
    for (std::string_view item : dotStyleItems()) dotStyle_->addItem(QString::fromUtf8(item.data(), int(item.size())));
    auto* generalGrid = new QGridLayout(general);
    generalGrid->addWidget(new QLabel("Ink Set", general), 0, 0);
    generalGrid->addWidget(inkSet_, 0, 1);
    generalGrid->addWidget(inkSetNumber_, 0, 2);
    generalGrid->addWidget(inkSetPicture_, 1, 1, 1, 2);
    generalGrid->addWidget(new QLabel("Dot Style", general), 2, 0);
    generalGrid->addWidget(dotStyle_, 2, 1);
    generalGrid->addWidget(new QLabel("(Saturation Enabled)", general), 2, 2);

    auto* advanced = new QGroupBox("Advanced Settings", page);
    passes_ = spinEdit("passes", 64, advanced);
    dpiX_ = spinEdit("dpiX", 100000, advanced);
    dpiY_ = spinEdit("dpiY", 100000, advanced);
    auto* update = new QPushButton("Update", advanced);
    update->setObjectName("update");
    auto* advancedGrid = new QGridLayout(advanced);
    advancedGrid->addWidget(new QLabel("passes", advanced), 0, 0);
    advancedGrid->addWidget(passes_, 0, 1);
    advancedGrid->addWidget(new QLabel("dpi x", advanced), 1, 0);
    advancedGrid->addWidget(dpiX_, 1, 1);
    advancedGrid->addWidget(new QLabel("dpi y", advanced), 2, 0);
    advancedGrid->addWidget(dpiY_, 2, 1);
    advancedGrid->addWidget(update, 3, 1);

    auto* presets = new QGroupBox("Preset", page);
    auto* draft = new QPushButton("Draft", presets);
    draft->setObjectName("draft");
    auto* normal = new QPushButton("Normal (Fine)", presets);
    normal->setObjectName("normal");
    auto* hires = new QPushButton("Hi-Res (Super)", presets);
    hires->setObjectName("hires");
    auto* note = new QLabel(presets);
    note->setText(QString("Preset Settings:\r\nSelect one of the preset printing modes above, to automatlically set the "
                          "recomended items, such as dot style, passes, dpi, etc.")
                      .replace("\r\n", "\n"));
    note->setWordWrap(true);
    auto* presetColumn = new QVBoxLayout(presets);
    presetColumn->addWidget(draft);
    presetColumn->addWidget(normal);
    presetColumn->addWidget(hires);
    presetColumn->addWidget(note);
    presetColumn->addStretch(1);

    auto* grid = new QGridLayout(page);
    grid->addWidget(title, 0, 0);
    grid->addWidget(driver, 0, 1, Qt::AlignRight);
    grid->addWidget(model, 1, 0, 1, 2);
    grid->addWidget(general, 2, 0, 1, 2);
    grid->addWidget(advanced, 3, 0);
    grid->addWidget(presets, 3, 1);
    grid->setRowStretch(4, 1);

    connect(update, &QPushButton::clicked, this, [this] { updateSettings(); });
    // activated answers to the user alone, so showFields() can set the list without starting an
    // update. The item's index becomes the ink set number before updateSettings() reads the
    // fields.
    connect(inkSet_, &QComboBox::activated, this, [this](int index) {
        inkSetNumber_->setValue(index);
        updateSettings();
    });
    // Keeps the swatches in step with the number, whether the list or showFields() changed it.
    connect(inkSetNumber_, &QSpinBox::valueChanged, this, [this](int v) { inkSetPicture_->setInkSet(v); });
    connect(draft, &QPushButton::clicked, this, [this] { preset("DRAFT"); });
    connect(normal, &QPushButton::clicked, this, [this] { preset("NORMAL"); });
    connect(hires, &QPushButton::clicked, this, [this] { preset("HIRES"); });
    // These boxes also signal when showFields() fills them. Without the check, an update would
    // start halfway through, reading some new and some old values.
    for (QSpinBox* edit : {passes_, dpiX_, dpiY_})
        connect(edit, &QSpinBox::valueChanged, this, [this] {
            if (!updating_) updateSettings();
        });
    // Captures just the form's pointer, and the connections below hold copies, so it may outlive
    // this method. chooseCarriage() works on the record, and showFields() then displays whatever
    // else it altered there.
    auto carriage = [this](bool narrow) {
        if (updating_) return;
        CustomPageFields f = fields();
        chooseCarriage(f, narrow);
        showFields(f);
        // Called after showFields() has cleared updating_, so the owner is told once, with the
        // fields complete.
        changed();
    };
    connect(narrow_, &QRadioButton::clicked, this, [carriage] { carriage(true); });
    connect(wide_, &QRadioButton::clicked, this, [carriage] { carriage(false); });
    return page;
}

QWidget* CustomPageForm::buildPageSize() {
    auto* page = new QWidget;
    page->setObjectName("TabPageSize");
    auto* media = new QGroupBox("Media Size", page);
    width_ = new MetricNumberBox(media);
    width_->setObjectName("pageWidth");
    length_ = new MetricNumberBox(media);
    length_->setObjectName("pageHeight");
    // Inches are the unit on display; fields() takes value() as millimetres whichever unit is
    // shown.
    for (MetricNumberBox* box : {width_, length_}) {
        box->setUnit(LengthUnit::Inches);
        box->setMinimumWidth(110);
    }
    auto* millimetres = new QPushButton("mm", media);
    millimetres->setObjectName("unitMm");
    auto* inches = new QPushButton("in", media);
    inches->setObjectName("unitIn");
    for (QPushButton* b : {millimetres, inches}) b->setFixedWidth(40);
    roll_ = new QRadioButton("Roll", media);
    roll_->setObjectName("roll");
    sheet_ = new QRadioButton("Sheet", media);
    sheet_->setObjectName("sheet");
    auto* mediaGrid = new QGridLayout(media);
    mediaGrid->addWidget(new QLabel("Page Width", media), 0, 0);
    mediaGrid->addWidget(width_, 0, 1);
    mediaGrid->addWidget(millimetres, 0, 2);
    mediaGrid->addWidget(new QLabel("Page Height", media), 1, 0);
    mediaGrid->addWidget(length_, 1, 1);
    mediaGrid->addWidget(inches, 1, 2);
    mediaGrid->addWidget(roll_, 0, 3);
    mediaGrid->addWidget(sheet_, 1, 3);
    mediaGrid->setColumnStretch(4, 1);

    sizes_ = new QListWidget(page);
    sizes_->setObjectName("standardSizes");
    sizes_->setViewMode(QListView::IconMode);
    sizes_->setFlow(QListView::LeftToRight);
    sizes_->setWrapping(true);
    sizes_->setResizeMode(QListView::Adjust);
    sizes_->setMovement(QListView::Static);
    sizes_->setIconSize(QSize(33, 40));
    sizes_->setGridSize(QSize(72, 64));
    // Room for six columns and three rows of the 72 by 64 grid, plus a margin: 456 by 196 pixels.
    sizes_->setMinimumSize(6 * 72 + 24, 3 * 64 + 4);
    // Rows are added in index order, so a row number can be passed to standardSizeChosen() as the
    // index of the size.
    for (int i = 0; i < standardSizeCount(); ++i) {
        const std::string item = standardSizeItem(i);
        // The label is the part before the tab. Without a tab, find() returns npos and the whole
        // text is used.
        auto* entry = new QListWidgetItem(pageIcon(i), QString::fromStdString(item.substr(0, item.find('\t'))), sizes_);
        // Keeps the full item, including what follows the tab and is not on the label.
        entry->setData(Qt::UserRole, QString::fromStdString(item));
        entry->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    }

    auto* orientation = new QGroupBox("Orientation", page);
    portrait_ = new QRadioButton("Portriat", orientation);
    portrait_->setObjectName("portrait");
    // Checked before the connections are made, and by code rather than a click, so it exchanges
    // nothing.
    portrait_->setChecked(true);
    landscape_ = new QRadioButton("&Landscape", orientation);
    landscape_->setObjectName("landscape");
    auto* orientationColumn = new QVBoxLayout(orientation);
    orientationColumn->addWidget(portrait_);
    orientationColumn->addWidget(landscape_);
    auto* cut = new QCheckBox("Cut Media", page);
    cut->setObjectName("cutMedia");
    cut->setEnabled(false);

    auto* side = new QVBoxLayout;
    side->addWidget(orientation);
    side->addWidget(cut);
    side->addStretch(1);
    auto* lower = new QHBoxLayout;
    auto* list = new QVBoxLayout;
    list->addWidget(new QLabel("Standard Sizes:", page));
    list->addWidget(sizes_, 1);
    lower->addLayout(list, 1);
    lower->addLayout(side);
    auto* column = new QVBoxLayout(page);
    column->addWidget(media);
    column->addLayout(lower, 1);

    connect(millimetres, &QPushButton::clicked, this, [this] {
        width_->setUnit(LengthUnit::Millimetres);
        length_->setUnit(LengthUnit::Millimetres);
    });
    connect(inches, &QPushButton::clicked, this, [this] {
        width_->setUnit(LengthUnit::Inches);
        length_->setUnit(LengthUnit::Inches);
    });
    // Switching to Sheet also toggles Roll off, so this one connection covers both buttons. It
    // fires under showFields() too, where changed() stays silent.
    connect(roll_, &QRadioButton::toggled, this, [this] {
        paintLengthBox();
        changed();
    });
    // Calls changed() when a box reports a valid entry.
    for (MetricNumberBox* box : {width_, length_}) box->onValidEntry = [this](MetricNumberBox&) { changed(); };
    // Exchanges through the record and writes back width and length alone; the other widgets keep
    // their state. Connected to clicked, so setting a button from code does not exchange the
    // sizes.
    auto exchange = [this] {
        CustomPageFields f = fields();
        exchangeOrientation(f);
        width_->setValue(f.widthMm);
        length_->setValue(f.lengthMm);
        changed();
    };
    connect(portrait_, &QRadioButton::clicked, this, exchange);
    connect(landscape_, &QRadioButton::clicked, this, exchange);
    connect(sizes_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { standardSizeChosen(sizes_->row(item)); });
    return page;
}

// A snapshot of the widgets that changes nothing. Text still being typed in the size boxes may not
// count yet, which is why takeSettings() commits it first.
CustomPageFields CustomPageForm::fields() const {
    CustomPageFields f;
    f.narrowCarriage = narrow_->isChecked();
    f.roll = roll_->isChecked();
    f.inkSetItem = inkSet_->currentIndex();
    f.inkSetNumber = inkSetNumber_->value();
    f.dotStyleItem = dotStyle_->currentIndex();
    // The record holds these numbers as text; cleanText() gives the digits without prefix, suffix
    // or outer spaces.
    f.passes = passes_->cleanText().toStdString();
    f.dpiX = dpiX_->cleanText().toStdString();
    f.dpiY = dpiY_->cleanText().toStdString();
    f.widthMm = width_->value();
    f.lengthMm = length_->value();
    return f;
}

// Writes a whole record to the widgets with updating_ set, so no handler reads a half filled form
// or reports a change. passes, dpiX and dpiY must start with a number, as std::stoi throws on
// other text.
void CustomPageForm::showFields(const CustomPageFields& f) {
    updating_ = true;
    (f.narrowCarriage ? narrow_ : wide_)->setChecked(true);
    (f.roll ? roll_ : sheet_)->setChecked(true);
    inkSet_->setCurrentIndex(f.inkSetItem);
    inkSetNumber_->setValue(f.inkSetNumber);
    // Needed besides the valueChanged connection: if the number box already holds 0 and 0 is set
    // again, no signal comes and the picture would stay at -1, blank.
    inkSetPicture_->setInkSet(f.inkSetNumber);
    dotStyle_->setCurrentIndex(f.dotStyleItem);
    passes_->setValue(std::stoi(f.passes));
    dpiX_->setValue(std::stoi(f.dpiX));
    dpiY_->setValue(std::stoi(f.dpiY));
    width_->setValue(f.widthMm);
    length_->setValue(f.lengthMm);
    // Called directly because toggled does not fire when the roll button keeps its state.
    paintLengthBox();
    updating_ = false;
}

void CustomPageForm::showSettings() { showFields(showCustomPage(working_)); }

// Works on a copy, so edits in the form do not reach the caller's state until takeSettings() is
// called with it.
void CustomPageForm::showSettings(const DriverState& state) {
    working_ = state;
    showSettings();
}

// Takes over typed but uncommitted sizes first, then converts the fields into the given state.
// updateSettings() and preset() use it on the working copy.
void CustomPageForm::takeSettings(DriverState& state) {
    width_->commitTyped();
    length_->commitTyped();
    takeCustomPage(fields(), state);
}

// The one place that tells the owner. It stays silent while showFields() runs and when no
// onChanged was set.
void CustomPageForm::changed() {
    if (onChanged && !updating_) onChanged();
}

// Sends the fields through the working copy and back, so the widgets end up showing the values as
// the state keeps them.
void CustomPageForm::updateSettings() {
    takeSettings(working_);
    showSettings();
    changed();
}

// The current fields are taken first, so unsaved entries survive where the preset sets nothing;
// the preset comes second and wins where both give a value.
void CustomPageForm::preset(const char* mode) {
    takeSettings(working_);
    working_.applyPreset(mode);
    showSettings();
    changed();
    QApplication::beep();
}

// When chooseStandardSize() returns false, the page size stays as it is and no change is reported.
// Orientation is passed separately because the record does not hold it.
void CustomPageForm::standardSizeChosen(int row) {
    CustomPageFields f = fields();
    if (!chooseStandardSize(f, row, landscape_->isChecked())) return;
    width_->setValue(f.widthMm);
    length_->setValue(f.lengthMm);
    changed();
}

void CustomPageForm::paintLengthBox() {
    // A roll has no length to give: its box wears the button face.
    QPalette pal = length_->palette();
    // The normal colour comes from the form's palette, not from the box's own, which may still
    // hold the button colour from an earlier call.
    pal.setColor(QPalette::Base, palette().color(roll_->isChecked() ? QPalette::Button : QPalette::Base));
    length_->setPalette(pal);
}

}  // namespace vz
