/*
 * Lets the user tune black generation while a plot follows each change. The window's controls and
 * the plot share one model: the plot holds a reference to it and draws whatever it currently
 * gives. User input goes from the boxes or the preset list into the model, and fill() brings model
 * values back into the controls. A loading flag separates the two directions, so filling the boxes
 * is not taken for an edit. Changes take effect at once, which is why rejecting the dialog has to
 * restore the earlier settings while accepting has nothing left to do.
 */
#include "ui/black_generation_editor.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/rgb_picture.h"

namespace vz {

// The plot of the model, and the status line while the mouse is over it.
class BlackGenerationPlot final : public QWidget {
public:
    BlackGenerationPlot(const BlackGenerationEditorModel& model, QLabel* status, QWidget* parent)
        : QWidget(parent), model_(model), status_(status) {
        setObjectName("plot");
        setFixedSize(BlackGenerationEditorModel::kPlotWidth, BlackGenerationEditorModel::kPlotHeight);
        // Without tracking, move events arrive only while a button is held, and the status line
        // would not follow a hovering mouse.
        setMouseTracking(true);
    }

protected:
    // The picture is fetched from the model at each paint, so calling update() after a model
    // change is enough to refresh the plot.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, toQImage(model_.plot()));
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        status_->setText(QString::fromStdString(BlackGenerationEditorModel::pointerText(at.x(), at.y())));
    }
    // Puts the standing text back in place of the last pointer reading.
    void leaveEvent(QEvent*) override { status_->setText(QString::fromUtf8(BlackGenerationEditorModel::statusText().data())); }

private:
    const BlackGenerationEditorModel& model_;
    QLabel* status_;
};

namespace {

// Black at the left to white at the right, under the plot.
class GradientStrip final : public QWidget {
public:
    explicit GradientStrip(QWidget* parent) : QWidget(parent) {
        setObjectName("gradient");
        setFixedSize(BlackGenerationEditorModel::kPlotWidth, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int x = 0; x < width(); ++x) {
            // Integer scaling from 0 at the left to just under 255 at the right: with a width of
            // 256, column 128 gets 127 and the last column 254.
            const int grey = x * 255 / width();
            p.setPen(QColor(grey, grey, grey));
            p.drawLine(x, 0, x, height() - 1);
        }
    }
};

QFrame* colourSample(const QColor& colour, const char* hint, QWidget* parent) {
    auto* sample = new QFrame(parent);
    sample->setFixedSize(16, 16);
    sample->setFrameShape(QFrame::Box);
    // The frame paints its Window colour itself only with this set; otherwise the palette change
    // below would not show.
    sample->setAutoFillBackground(true);
    QPalette pal = sample->palette();
    pal.setColor(QPalette::Window, colour);
    sample->setPalette(pal);
    sample->setToolTip(hint);
    return sample;
}

// Limits a curve value to 0 to 1. Two decimals mean that a finer setting is shown rounded, for
// example 0.333 as 0.33.
QDoubleSpinBox* unitEdit(const char* name, QWidget* parent) {
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(name);
    edit->setRange(0.0, 1.0);
    edit->setSingleStep(0.05);
    edit->setDecimals(2);
    return edit;
}

}  // namespace

BlackGenerationEditor::BlackGenerationEditor(ColourEngine& engine, QWidget* parent)
    : QDialog(parent), model_(engine) {
    setObjectName("blackgen");
    setWindowTitle("Black Generation Options");

    // Made before the plot, which is given this label to write its pointer readings into.
    status_ = new QLabel(QString::fromUtf8(BlackGenerationEditorModel::statusText().data()), this);
    status_->setObjectName("status");
    status_->setFrameShape(QFrame::StyledPanel);
    plot_ = new BlackGenerationPlot(model_, status_, this);

    preset_ = new QComboBox(this);
    preset_->setObjectName("preset");
    for (std::string_view item : BlackGenerationEditorModel::choices())
        preset_->addItem(QString::fromUtf8(item.data(), int(item.size())));
    reset_ = new QPushButton("Reset", this);
    reset_->setObjectName("reset");

    // The order is fixed: the captions below, fill() and edited() address these boxes by index 0
    // to 3.
    curve_ = {unitEdit("begin", this), unitEdit("transitionEnd", this), unitEdit("smoothing", this),
              unitEdit("effect", this)};
    inkCoverage_ = new QDoubleSpinBox(this);
    inkCoverage_->setObjectName("inkCoverage");
    inkCoverage_->setRange(100.0, 400.0);
    inkCoverage_->setDecimals(1);
    inkCoverage_->setSingleStep(5.0);

    auto* edits = new QGridLayout;
    edits->addWidget(new QLabel("Preset Mode:", this), 0, 0);
    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(preset_, 1);
    presetRow->addWidget(reset_);
    edits->addLayout(presetRow, 0, 1, 1, 2);
    const char* captions[] = {"Begin Black Generation at:", "Transition up to this Point:", "Transition Smoothing:",
                              "Black Generation effect:"};
    for (int i = 0; i < 4; ++i) {
        edits->addWidget(new QLabel(captions[i], this), i + 1, 0);
        edits->addWidget(curve_[std::size_t(i)], i + 1, 1);
    }
    // The two samples stand in rows 1 and 2, beside the begin and transition boxes, and explain
    // the tinted ranges through their tool tips.
    edits->addWidget(colourSample(QColor(230, 255, 255),
                                  "Blacks in this range are printed with black ink alone", this),
                     1, 2);
    edits->addWidget(colourSample(QColor(255, 255, 230),
                                  "Blacks in this range are printed with neutral cyan, magenta and yellow alone", this),
                     2, 2);
    auto* limit = new QGroupBox("Ink Limit", this);
    auto* limitRow = new QHBoxLayout(limit);
    limitRow->addWidget(new QLabel("Maximum Ink Coverage (%)", limit));
    limitRow->addWidget(inkCoverage_);

    auto* accept = new QPushButton("Accept", this);
    accept->setObjectName("accept");
    // Makes Enter press Accept.
    accept->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(accept);
    buttons->addWidget(cancel);

    auto* right = new QVBoxLayout;
    right->addLayout(edits);
    right->addWidget(limit);
    right->addStretch(1);
    right->addLayout(buttons);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(plot_);
    left->addWidget(new GradientStrip(this));
    left->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addSpacing(8);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(status_);

    // valueChanged also fires for setValue() from code, so edited() has to check loading_.
    for (QDoubleSpinBox* edit : curve_)
        connect(edit, &QDoubleSpinBox::valueChanged, this, [this] { edited(); });
    connect(inkCoverage_, &QDoubleSpinBox::valueChanged, this, [this] { edited(); });
    // activated fires for a choice by the user but not for setCurrentIndex(), so fill() and
    // edited() can move the list without applying a preset.
    connect(preset_, &QComboBox::activated, this, [this](int index) { chosen(index); });
    // Restores as Cancel does, but keeps the window open and refills the controls.
    connect(reset_, &QPushButton::clicked, this, [this] {
        model_.restore();
        fill();
    });
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs after the connections are made; loading_ keeps these first values from being written
    // back to the model.
    fill();
    // 546 by 317 is the least size; larger fonts or a wider style can make it grow.
    resize(std::max(546, sizeHint().width()), std::max(317, sizeHint().height()));
}

BlackGenerationEditor::~BlackGenerationEditor() = default;

// Between the two assignments of loading_ the boxes change one by one. Without the flag, the first
// setValue() would send a mix of new and old values to the model.
void BlackGenerationEditor::fill() {
    loading_ = true;
    const BlackGenerationSettings& s = model_.settings();
    curve_[0]->setValue(s.begin);
    curve_[1]->setValue(s.transitionEnd);
    curve_[2]->setValue(s.smoothing);
    curve_[3]->setValue(s.effect);
    inkCoverage_->setValue(inkCoveragePercent(s.inkLimit));
    preset_->setCurrentIndex(model_.choice());
    loading_ = false;
    plot_->update();
}

// Sends the five box values together, then clears the preset list with index -1, since values set
// by hand no longer stand for the chosen preset.
void BlackGenerationEditor::edited() {
    if (loading_) return;
    model_.edit(curve_[0]->value(), curve_[1]->value(), curve_[2]->value(), curve_[3]->value(), inkCoverage_->value());
    preset_->setCurrentIndex(-1);
    plot_->update();
}

// The preset changes the model first; fill() then shows the values it brought.
void BlackGenerationEditor::chosen(int index) {
    model_.choose(index);
    fill();
}

// Cancel, Escape and the close box all end here, so restoring in this one place covers them.
void BlackGenerationEditor::reject() {
    model_.restore();
    QDialog::reject();
}

bool runBlackGenerationEditor(QWidget* parent, ColourEngine& engine) {
    BlackGenerationEditor editor(engine, parent);
    return editor.exec() == QDialog::Accepted;
}

}  // namespace vz
