// Layout and behaviour of the monitor setup window.
#include "ui/monitor_setup_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>
#include <array>
#include <cmath>

#include "ui/qt_interaction.h"

namespace vz {

namespace {

// The numbers of the record in the order of its boxes.
constexpr std::array<const char*, 20> kBoxNames{"RX", "RY", "RZ", "RG", "GX", "GY", "GZ", "GG", "BX", "BY",
                                                "BZ", "BG", "WX", "WY", "WZ", "FX", "FY", "FZ", "FB", "FR"};
// Pointers into r, valid as long as r is, in exactly the order of kBoxNames. Other code counts on
// the layout: channel c has its gamma at 4 * c + 3, the white starts at 12, the flare at 15, and
// 18 and 19 are field brightness and flare ratio.
std::array<double*, 20> fields(MonitorRecord& r) {
    return {&r.red.x,   &r.red.y,   &r.red.z,   &r.redGamma,   &r.green.x, &r.green.y, &r.green.z,
            &r.greenGamma, &r.blue.x, &r.blue.y, &r.blue.z,   &r.blueGamma, &r.white.x, &r.white.y,
            &r.white.z, &r.flare.x, &r.flare.y, &r.flare.z,   &r.fieldBrightness, &r.flareRatio};
}

QString text(const std::string& s) { return QString::fromStdString(s); }

// A patch of the gamma test: lines of the full channel over black, or the
// channel at the slider's level.
class GammaPatch final : public QWidget {
public:
    // The slider is not owned; its value is read at each paint, so it must live as long as the
    // patch.
    GammaPatch(int channel, bool pattern, const QSlider* level, QWidget* parent)
        : QWidget(parent), channel_(channel), pattern_(pattern), level_(level) {
        setFixedSize(pattern ? 90 : 40, pattern ? 60 : 30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        auto colour = [&](int v) { return QColor(channel_ == 0 ? v : 0, channel_ == 1 ? v : 0, channel_ == 2 ? v : 0); };
        if (pattern_) {
            // Even lines are black and odd lines full, so from a distance the pattern gives half
            // of the channel's full light. The user moves the slider until the plain patch looks
            // equally bright.
            for (int y = 0; y < height(); ++y) p.fillRect(0, y, width(), 1, colour(y % 2 ? 255 : 0));
        } else {
            p.fillRect(rect(), colour(level_->value()));
        }
    }

private:
    int channel_;
    bool pattern_;
    const QSlider* level_;
};

QPushButton* button(const char* caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // In a dialog push buttons are auto-default, so Enter in an edit field would click one of
    // them. Switching that off lets Enter just finish the field.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The dialog edits current_ directly while it is open, and backup_ holds the state that Reset and
// Cancel go back to. Widgets reach the record only through readFields, and the record reaches the
// widgets through fillFields.
MonitorSetupDialog::MonitorSetupDialog(MonitorRecord& current, const MonitorFile& file, UserInteraction& ui,
                                       Shell& shell, std::function<void()> engineChanged,
                                       std::vector<DisplayProfileSource*> profiles, QWidget* parent)
    : QDialog(parent),
      current_(current),
      backup_(current),
      file_(file),
      ui_(ui),
      shell_(shell),
      engineChanged_(std::move(engineChanged)),
      profiles_(std::move(profiles)) {
    setObjectName("FCRTSET");
    setWindowTitle("Monitor Calibration Tool");
    setModal(true);

    auto* values = new QGridLayout;
    const char* rows[] = {"Red", "Green", "Blue"};
    values->addWidget(new QLabel("X", this), 0, 1);
    values->addWidget(new QLabel("Y", this), 0, 2);
    values->addWidget(new QLabel("Z", this), 0, 3);
    values->addWidget(new QLabel("Gamma", this), 0, 4);
    // The boxes are created in the order of kBoxNames, because all later access is by index into
    // boxes_.
    for (std::size_t n = 0; n < kBoxNames.size(); ++n) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(kBoxNames[n]);
        edit->setFixedWidth(76);
        // Rewrites the typed text in the standard form when the field is left. The record is not
        // touched here; it takes the value at the next readFields.
        connect(edit, &QLineEdit::editingFinished, this, [edit] {
            edit->setText(text(monitorFieldText(readMonitorField(edit->text().toStdString()))));
        });
        boxes_.push_back(edit);
    }
    for (int r = 0; r < 3; ++r) {
        values->addWidget(new QLabel(rows[r], this), r + 1, 0);
        // Three rows of four: row Green (r = 1) and column Gamma (c = 3) give box 7, which is
        // "GG".
        for (int c = 0; c < 4; ++c) values->addWidget(boxes_[std::size_t(4 * r + c)], r + 1, c + 1);
    }
    // These labels are computed by fillFields from the record, so they follow typed primaries only
    // after a preview or another refill.
    for (int c = 0; c < 3; ++c) {
        whiteSum_[c] = new QLabel(this);
        whiteSum_[c]->setObjectName(QString("labelSum%1").arg("XYZ"[c]));
        values->addWidget(whiteSum_[c], 4, c + 1);
    }
    values->addWidget(new QLabel("Primaries add up to", this), 4, 0);
    values->addWidget(new QLabel("Ref. White", this), 5, 0);
    values->addWidget(new QLabel("Flare", this), 6, 0);
    for (int c = 0; c < 3; ++c) {
        values->addWidget(boxes_[std::size_t(12 + c)], 5, c + 1);
        values->addWidget(boxes_[std::size_t(15 + c)], 6, c + 1);
    }

    desc_ = new QLineEdit(this);
    desc_->setObjectName("DESC");
    desc_->setMaxLength(MonitorRecord::kDescMax);
    palette_ = new QLineEdit(this);
    palette_->setObjectName("PALETTELEVEL");
    palette_->setFixedWidth(76);
    paletteChoice_ = new QComboBox(this);
    paletteChoice_->setObjectName("comboPalette");
    // The entries keep the order of kPaletteChoices, so the index of the chosen entry also finds
    // its level. Choosing one only fills the palette box.
    for (const PaletteChoice& c : kPaletteChoices) paletteChoice_->addItem(c.caption);
    connect(paletteChoice_, &QComboBox::activated, this,
            [this](int i) { palette_->setText(QString::number(kPaletteChoices[std::size_t(i)].level)); });

    // Field brightness and flare ratio, each a box, a slider and two arrows.
    auto slidingBox = [this](QGridLayout* grid, int row, const char* caption, QLineEdit* edit, QSlider*& slider,
                             int minimum, int maximum, std::function<void(int)> changed) {
        slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(minimum, maximum);
        // The slider parameter is a reference to a member. The arrow handlers outlive this call,
        // so they capture a plain copy of the pointer.
        QSlider* s = slider;
        // The first two letters of the caption tell the two rows apart: "Fi" is Field Brightness,
        // otherwise it is the flare row.
        auto* down = button("<", caption[0] == 'F' && caption[1] == 'i' ? "downBrightness" : "downFlare", this);
        auto* up = button(">", caption[0] == 'F' && caption[1] == 'i' ? "upBrightness" : "upFlare", this);
        down->setFixedWidth(24);
        up->setFixedWidth(24);
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(down, row, 2);
        grid->addWidget(slider, row, 3);
        grid->addWidget(up, row, 4);
        connect(slider, &QSlider::valueChanged, this, changed);
        // While the slider is dragged only its box changes; the engine is updated once, on
        // release.
        connect(slider, &QSlider::sliderReleased, this, [this] { preview(); });
        auto arrow = [this, s](bool upward) {
            // No value means there is no step in that direction, and the click does nothing.
            // Otherwise setValue first writes the new number into the box through valueChanged,
            // and preview then reads it from there.
            if (std::optional<int> p = sliderArrow(s->value(), s->maximum(), upward)) {
                ui_.beep();
                s->setValue(*p);
                preview();
            }
        };
        connect(down, &QPushButton::clicked, this, [arrow] { arrow(false); });
        connect(up, &QPushButton::clicked, this, [arrow] { arrow(true); });
    };
    auto* viewing = new QGridLayout;
    // Boxes 18 and 19 are "FB" and "FR". They were made with the others, so they are only placed
    // in this grid.
    QLineEdit* fb = boxes_[18];
    QLineEdit* fr = boxes_[19];
    slidingBox(viewing, 0, "Field Brightness", fb, fieldBrightness_, 1, kFieldBrightnessMax, [fb](int p) {
        fb->setText(QString::number(fieldBrightnessAt(p), 'f', 0));
    });
    slidingBox(viewing, 1, "Flare Ratio", fr, flareRatio_, 0, kFlareRatioMax, [fr](int p) {
        fr->setText(QString::number(flareRatioAt(p), 'f', 5));
    });
    fieldBrightness_->setObjectName("sliderBrightness");
    flareRatio_->setObjectName("sliderFlare");
    viewing->addWidget(new QLabel("Display Palette (# of Colors)", this), 2, 0);
    viewing->addWidget(palette_, 2, 1);
    viewing->addWidget(paletteChoice_, 2, 3);
    viewing->addWidget(new QLabel("Description", this), 3, 0);
    viewing->addWidget(desc_, 3, 1, 1, 3);

    // The gamma test: for each channel the pattern, its patch and the slider.
    gammaTest_ = new QWidget(this);
    gammaTest_->setObjectName("panelGamma");
    auto* gammaGrid = new QGridLayout(gammaTest_);
    for (int c = 0; c < 3; ++c) {
        gammaSliders_[c] = new QSlider(Qt::Vertical, gammaTest_);
        gammaSliders_[c]->setObjectName(QString("sliderGamma%1").arg("RGB"[c]));
        // The ends 0 and 255 are left out, as these are the two levels the line pattern itself
        // consists of.
        gammaSliders_[c]->setRange(1, 254);
        gammaSliders_[c]->setValue(128);
        gammaValues_[c] = new QLabel("128", gammaTest_);
        auto* pattern = new GammaPatch(c, true, gammaSliders_[c], gammaTest_);
        // The plain patch is a child of the pattern and so is drawn on top of it. Its position
        // centres it: (90 - 40) / 2 = 25 and (60 - 30) / 2 = 15.
        gammaPatches_[c] = new GammaPatch(c, false, gammaSliders_[c], pattern);
        gammaPatches_[c]->move(25, 15);
        gammaGrid->addWidget(pattern, 0, 2 * c);
        gammaGrid->addWidget(gammaSliders_[c], 0, 2 * c + 1);
        gammaGrid->addWidget(gammaValues_[c], 1, 2 * c);
        connect(gammaSliders_[c], &QSlider::valueChanged, this, [this, c](int p) { gammaSliderMoved(c, p); });
        // During a drag only the number and the patch follow. The gamma box gets its value on
        // release, and the record only when the boxes are next read.
        connect(gammaSliders_[c], &QSlider::sliderReleased, this, [this, c] {
            boxes_[std::size_t(4 * c + 3)]->setText(text(monitorFieldText(gammaAt(gammaSliders_[c]->value()))));
        });
    }
    auto* gammaToggle = button("Gamma", "buttonGamma", this);
    gammaToggle->setCheckable(true);
    // Checked before the connection is made, to match the test panel, which starts visible,
    // without running the handler during construction.
    gammaToggle->setChecked(true);
    connect(gammaToggle, &QPushButton::toggled, this, [this](bool down) {
        gammaTest_->setVisible(down);
        resize(width(), down ? 600 : 385);
    });

    list_ = new QListWidget(this);
    list_->setObjectName("listMonitors");
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Qt reports row -1 when no row is current, and there is no monitor to load then.
        if (row >= 0) selectMonitor(row);
    });

    auto* add = button("Add Current to List", "buttonAdd", this);
    auto* edit = button("Edit Current List", "buttonEdit", this);
    auto* useProfile = button("Use Display Profile", "buttonDisplayProfile", this);
    auto* resetButton = button("Reset", "buttonReset", this);
    auto* previewButton = button("Preview", "buttonPreview", this);
    auto* applyButton = button("Apply", "buttonApply", this);
    auto* cancelButton = button("Cancel", "buttonCancel", this);
    connect(add, &QPushButton::clicked, this, [this] { addCurrentToList(); });
    connect(edit, &QPushButton::clicked, this, [this] { editCurrentList(); });
    connect(useProfile, &QPushButton::clicked, this, [this] { useDisplayProfile(); });
    connect(resetButton, &QPushButton::clicked, this, [this] { reset(); });
    connect(previewButton, &QPushButton::clicked, this, [this] { preview(); });
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });

    status_ = new QStatusBar(this);
    status_->setObjectName("StatusBar1");
    status_->setSizeGripEnabled(false);
    // Lower case is for display only; the path used for reading and writing is unchanged.
    status_->showMessage(QString::fromStdString(file_.path().string()).toLower());

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel("Standard Monitors", this));
    listColumn->addWidget(list_, 1);
    listColumn->addWidget(add);
    listColumn->addWidget(edit);
    listColumn->addWidget(useProfile);
    auto* fieldsColumn = new QVBoxLayout;
    fieldsColumn->addLayout(values);
    fieldsColumn->addLayout(viewing);
    auto* top = new QHBoxLayout;
    top->addLayout(listColumn);
    top->addLayout(fieldsColumn, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(gammaToggle);
    buttons->addStretch();
    for (QPushButton* b : {resetButton, previewButton, applyButton, cancelButton}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gammaTest_);
    layout->addLayout(buttons);
    layout->addWidget(status_);

    fillList();
    // This comes last because it takes effect at once: the row change runs selectMonitor, which
    // loads the first entry into current_, fills the widgets made above and calls engineChanged_.
    // The callback must therefore be usable while the dialog is being constructed.
    if (list_->count() > 0) list_->setCurrentRow(0);
}

void MonitorSetupDialog::showEvent(QShowEvent* event) {
    // Replaces the backup from construction, so Reset and Cancel return to the record as it was
    // when the dialog was shown.
    backup_ = current_;
    fillFields();
    QDialog::showEvent(event);
}

void MonitorSetupDialog::fillList() {
    entries_ = file_.list();
    // Rebuilding the list would otherwise report row changes and load monitors over the record
    // being edited. Rows and entries_ must stay parallel, since a row number is used as an index
    // into entries_.
    QSignalBlocker quiet(list_);
    list_->clear();
    for (const MonitorFile::Entry& e : entries_) list_->addItem(text(e.desc));
}

// Writes the whole record to the widgets. Text typed but not yet read is lost, so callers that
// want to keep it run readFields first.
void MonitorSetupDialog::fillFields() {
    MonitorRecord& r = current_;
    const std::array<double*, 20> v = fields(r);
    for (std::size_t n = 0; n < v.size(); ++n) boxes_[n]->setText(text(monitorFieldText(*v[n])));
    desc_->setText(text(r.desc));
    palette_->setText(QString::number(r.paletteLevel));
    const Xyz sum = primariesWhite(r);
    whiteSum_[0]->setText(text(monitorFieldText(sum.x)));
    whiteSum_[1]->setText(text(monitorFieldText(sum.y)));
    whiteSum_[2]->setText(text(monitorFieldText(sum.z)));
    // Slider positions are coarser than the numbers. Without the blockers, setting a slider would
    // run its handler and replace the exact text just written with the value of the position.
    QSignalBlocker a(fieldBrightness_), b(flareRatio_);
    fieldBrightness_->setValue(fieldBrightnessPosition(r.fieldBrightness));
    flareRatio_->setValue(flareRatioPosition(r.flareRatio));
    const double gammas[3] = {r.redGamma, r.greenGamma, r.blueGamma};
    for (int c = 0; c < 3; ++c) {
        QSignalBlocker g(gammaSliders_[c]);
        gammaSliders_[c]->setValue(gammaPosition(gammas[c]));
        // The slider's own signal is blocked here, so the number and the patch are refreshed by
        // hand.
        gammaSliderMoved(c, gammaSliders_[c]->value());
    }
}

// Takes all boxes into the record, in the order fillFields wrote them. A number that only passed
// through its box comes back with the digits shown there, and the palette level is brought into
// its permitted range.
void MonitorSetupDialog::readFields() {
    MonitorRecord& r = current_;
    const std::array<double*, 20> v = fields(r);
    for (std::size_t n = 0; n < v.size(); ++n) *v[n] = readMonitorField(boxes_[n]->text().toStdString());
    r.desc = desc_->text().toStdString().substr(0, MonitorRecord::kDescMax);
    r.paletteLevel = clampPaletteLevel(readMonitorField(palette_->text().toStdString()));
}

void MonitorSetupDialog::gammaSliderMoved(int channel, int position) {
    gammaValues_[channel]->setText(QString::number(position));
    // The patch reads the slider's level when it paints, so a repaint request is enough.
    gammaPatches_[channel]->update();
}

// Filling again after reading shows what was really taken: numbers in standard form, the clamped
// palette level, new sums and matching sliders. The engine is told last, when the record is
// complete.
void MonitorSetupDialog::preview() {
    readFields();
    fillFields();
    engineChanged_();
}

void MonitorSetupDialog::reset() {
    current_ = backup_;
    // Needed before preview, which starts by reading the boxes. Without it the old text would go
    // straight back into the restored record.
    fillFields();
    preview();
}

void MonitorSetupDialog::apply() {
    if (ui_.messageBox("Record changes to Settings?", "Monitor Calibration Tool", MessageButtons::YesNo,
                       MessageIcon::Question) != MessageAnswer::Yes)
        return;
    // The order matters: preview reads the description from its box, so the fixed name has to be
    // set afterwards or it would be overwritten.
    preview();
    current_.desc = "Current";
    try {
        // Section 0 takes the settings in use; monitors added by the user get their section from
        // newSection.
        file_.write(0, current_);
    } catch (const std::exception& e) {
        ui_.messageBox(std::string("The monitor settings could not be stored.\r") + e.what(), "Monitor Calibration Tool",
                       MessageButtons::Ok, MessageIcon::Error);
        // After a failed write the dialog stays open with the values still in it, so the user can
        // try again or cancel.
        return;
    }
    accept();
}

void MonitorSetupDialog::cancel() {
    // Resetting also calls engineChanged_, so anything previewed is undone in the engine before
    // the dialog closes.
    reset();
    reject();
}

void MonitorSetupDialog::selectMonitor(int item) {
    if (item < 0 || item >= int(entries_.size())) return;
    // The row is translated to the entry's section, as the two numbers need not agree. The new
    // record replaces whatever was typed in the boxes.
    file_.read(entries_[std::size_t(item)].section, current_);
    fillFields();
    engineChanged_();
}

void MonitorSetupDialog::addCurrentToList() {
    const int selected = list_->currentRow();
    std::optional<std::string> answer = ui_.inputBox("Add Settings to List", "Please enter a Description for this Monitor",
                                                     proposedMonitorName(entries_, selected));
    // A cancelled box and an empty name both end here, before the record or the file is touched.
    if (!answer || answer->empty()) return;
    const bool overwrite = answerOverwritesSelection(entries_, selected, *answer);
    // Overwriting reuses the section of the selected entry; otherwise a free one is requested, and
    // no value means the file is full. With no row selected the index is -1, so this relies on
    // answerOverwritesSelection being false in that case.
    std::optional<int> section = overwrite ? std::optional<int>(entries_[std::size_t(selected)].section) : file_.newSection();
    if (!section) {
        ui_.messageBox("Monitors.ini holds 21 monitors already.", "Monitor Calibration Tool", MessageButtons::Ok,
                       MessageIcon::Warning);
        return;
    }
    readFields();
    engineChanged_();
    // Set after readFields, which takes the description from its box and would replace the name
    // just entered.
    current_.desc = answer->substr(0, MonitorRecord::kDescMax);
    try {
        file_.write(*section, current_);
    } catch (const std::exception& e) {
        ui_.messageBox(std::string("The monitor could not be stored.\r") + e.what(), "Monitor Calibration Tool",
                       MessageButtons::Ok, MessageIcon::Error);
        return;
    }
    // Brings the entered name into the description box, so the next readFields keeps it.
    fillFields();
    if (!overwrite) {
        fillList();
        // The new row is selected only to show it. Its values are already in the record, so
        // loading it again is suppressed. This expects the new section to be listed last.
        QSignalBlocker quiet(list_);
        list_->setCurrentRow(list_->count() - 1);
    }
}

// Opens the monitor file itself in an outside program. The list shown here is not read again by
// this call.
void MonitorSetupDialog::editCurrentList() { shell_.openDocument(file_.path().string()); }

// Asks the sources in the order given and stops at the first whose profile can be turned into a
// record. A source without a profile, or with one that cannot be used, just passes the turn to the
// next.
bool MonitorSetupDialog::useDisplayProfile() {
    for (DisplayProfileSource* source : profiles_) {
        std::optional<std::vector<uint8_t>> profile = source->displayProfile();
        if (!profile) continue;
        // The conversion is given current_ along with the profile, so what was typed has to be in
        // the record first.
        readFields();
        if (std::optional<MonitorRecord> m = monitorFromIccProfile(*profile, current_)) {
            current_ = *m;
            fillFields();
            engineChanged_();
            status_->showMessage(QString::fromStdString("The display's profile from " + source->name() + ": " + m->desc));
            return true;
        }
    }
    ui_.messageBox("No display profile is installed (colord has none for this display, and the X server shows "
                   "none).\rThe primaries stay as they are.",
                   "Monitor Calibration Tool", MessageButtons::Ok, MessageIcon::Information);
    // Reached only when no source gave a usable profile; the engine has not been called in that
    // case.
    return false;
}

}  // namespace vz
