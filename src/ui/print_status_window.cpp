// Layout and behaviour of the print status window.
#include "ui/print_status_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/rgb_picture.h"

namespace vz {

namespace {

constexpr const char* kCaption = "Printer Status...";
constexpr const char* kErrorHint = "Crop area is larger than print meadia.";

QString text(const std::string& s) { return QString::fromStdString(s); }

// The name is the Qt object name, not the visible text, which is set later. Selection by mouse
// lets the user copy a value out of the window.
QLabel* valueLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Runs from 0 to 100 and draws no number of its own; the coverage label placed beside it on the
// ink page gives the figure.
QProgressBar* gauge(const QString& name, QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFixedHeight(14);
    return bar;
}

// The caption is more than visible text: object names are built from it, such as "radioCyan",
// "gaugeCyan" and "labelCoverageCyan", so rewording a caption also renames the widgets.
struct PlaneName {
    SeparationPlane plane;
    const char* caption;
};
// The radio buttons and gauges in the order the window lists them.
constexpr std::array<PlaneName, 8> kListed{{{SeparationPlane::Cyan, "Cyan"},
                                            {SeparationPlane::Magenta, "Magenta"},
                                            {SeparationPlane::Yellow, "Yellow"},
                                            {SeparationPlane::Black, "Black"},
                                            {SeparationPlane::Orange, "Orange"},
                                            {SeparationPlane::Green, "Green"},
                                            {SeparationPlane::Red, "Red"},
                                            {SeparationPlane::Blue, "Blue"}}};

}  // namespace

// Builds all the widgets, shows the window and handles pending events before it returns, so the
// window can already react to clicks while the constructor runs. The model, the user interaction,
// the spooler and the shell are kept by reference and must outlive the window.
QtPrintStatusWindow::QtPrintStatusWindow(PrintStatusModel& model, UserInteraction& ui, Spooler& spooler, Shell& shell,
                                   QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      model_(model), ui_(ui), spooler_(spooler), shell_(shell) {
    setObjectName("printstatusform");
    setWindowTitle(kCaption);
    // the only window that takes input while the job runs
    setWindowModality(Qt::ApplicationModal);

    // Top area.
    stage_ = new QLabel(this);
    stage_->setObjectName("label_stage");
    QFont bold = stage_->font();
    bold.setBold(true);
    stage_->setFont(bold);
    animation_ = new RunningAnimation(this);
    animation_->setObjectName("gifani");
    error_ = new QLabel(this);
    error_->setObjectName("imageError");
    error_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    error_->setToolTip(kErrorHint);
    // Stays hidden until showRefresh() finds errorVisible set in the model's texts.
    error_->setVisible(false);
    pause_ = new QPushButton("Pause", this);
    pause_->setObjectName("dpause");
    pause_->setCheckable(true);
    abort_ = new QPushButton("Abort", this);
    abort_->setObjectName("dabort");
    details_ = new QToolButton(this);
    details_->setObjectName("SpeedButton2");
    details_->setText("Details..");
    details_->setCheckable(true);
    details_->setAutoRaise(true);
    auto* title = new QLabel(text(PrintStatusModel::printerTitle()), this);
    title->setObjectName("labelTitle");
    title->setFont(bold);
    auto* subtitle = new QLabel(text(PrintStatusModel::productTitle()), this);
    subtitle->setObjectName("labelSubtitle");
    bar_ = new QProgressBar(this);
    bar_->setObjectName("ProgressBar1");
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setFixedHeight(16);
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName("StatusBar1");
    // The window's width and height are both fixed, so a size grip would have nothing to do.
    statusBar_->setSizeGripEnabled(false);
    statusPanel_ = new QLabel(statusBar_);
    statusBar_->addWidget(statusPanel_, 1);

    // Page "Printjob Status".
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    auto* jobPage = new QWidget;
    jobPage->setObjectName("TabJob");
    jobName_ = valueLabel("label_jobname", jobPage);
    pageNo_ = valueLabel("label_pageno", jobPage);
    elapsed_ = valueLabel("label_elapsed", jobPage);
    remaining_ = valueLabel("label_remaining", jobPage);
    totalTime_ = valueLabel("label_totaltime", jobPage);
    sent_ = valueLabel("label_sent", jobPage);
    totalSize_ = valueLabel("label_totalsize", jobPage);
    res_ = valueLabel("label_res", jobPage);
    jobSize_ = valueLabel("label_jobsize", jobPage);
    scanline_ = valueLabel("label_scanline", jobPage);
    throughput_ = valueLabel("label_throughput", jobPage);
    speed_ = valueLabel("label_speed", jobPage);
    auto* printerName = valueLabel("label_printername", jobPage);
    printerName->setText(text(PrintStatusModel::printerTitle()));
    printerName->setFont(bold);
    auto* printerDesc = valueLabel("label_printerdesc", jobPage);
    printerDesc->setText(text(PrintStatusModel::productTitle()));
    jobGauge_ = new QProgressBar(jobPage);
    jobGauge_->setObjectName("Gauge1");
    jobGauge_->setRange(0, 100);
    jobGauge_->setValue(0);
    queue_ = new QPushButton("Queue", jobPage);
    queue_->setObjectName("buttonQueue");
    queue_->setToolTip("Open the print queue of this printer");
    // The queue can be opened only for a job without an output file; a job written to a file
    // leaves the button disabled.
    queue_->setEnabled(model.job().outputFile.empty());
    // Resolution and job size are filled in once here; showRefresh() does not touch these two
    // labels.
    res_->setText(text(model.resolutionText()));
    jobSize_->setText(text(model.jobSizeText()));

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(4);
    // Puts the caption in the given column and the value in the next one. For example, row(1, 2,
    // ...) uses columns 2 and 3 of row 1, while a span of 3 from column 0 stretches the value over
    // columns 1 to 3.
    auto row = [&](int r, int column, const char* caption, QLabel* value, int span = 1) {
        form->addWidget(new QLabel(caption, jobPage), r, column);
        form->addWidget(value, r, column + 1, 1, span);
    };
    row(0, 0, "Job Name", jobName_, 3);
    row(1, 0, "Page Number", pageNo_);
    row(1, 2, "Scanline", scanline_);
    row(2, 0, "Time Elapsed", elapsed_);
    row(2, 2, "Bytes Sent", sent_);
    row(3, 0, "Time Remaining", remaining_);
    row(3, 2, "Total Estimated", totalSize_);
    row(4, 0, "Total Estimated:", totalTime_);
    row(4, 2, "Resolution", res_);
    row(5, 0, "Job Size", jobSize_, 3);
    row(6, 0, "Throughput", throughput_, 3);
    row(7, 0, "Performance", speed_, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    auto* printerBox = new QGroupBox("Printer", jobPage);
    auto* printerLayout = new QGridLayout(printerBox);
    printerLayout->addWidget(printerName, 0, 0);
    printerLayout->addWidget(queue_, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    printerLayout->addWidget(printerDesc, 1, 0);
    printerLayout->setColumnStretch(0, 1);
    auto* jobLayout = new QVBoxLayout(jobPage);
    jobLayout->addLayout(form);
    jobLayout->addStretch();
    jobLayout->addWidget(printerBox);
    jobLayout->addWidget(jobGauge_);
    pages_->addTab(jobPage, "Printjob Status");

    // Page "Print Preview".
    auto* previewPage = new QWidget;
    previewPage->setObjectName("TabPreview");
    // The model's picture is handed over once, here; later changes are shown by calling update()
    // on this widget alone.
    preview_ = new RgbPicture(model.preview(), true, previewPage);
    preview_->setObjectName("imagePreview");
    preview_->setMinimumSize(230, 230);
    previewGauge_ = new QProgressBar(previewPage);
    previewGauge_->setObjectName("Gauge2");
    previewGauge_->setRange(0, 100);
    previewGauge_->setValue(0);
    auto* previewLayout = new QVBoxLayout(previewPage);
    previewLayout->addWidget(preview_, 1);
    previewLayout->addWidget(previewGauge_);
    pages_->addTab(previewPage, "Print Preview");

    // Page "View Separations".
    auto* sepPage = new QWidget;
    sepPage->setObjectName("TabSeparations");
    separation_ = new RgbPicture(model.separationImage(), true, sepPage);
    separation_->setObjectName("imagesep");
    separation_->setMinimumSize(230, 230);
    auto* planeGroup = new QButtonGroup(sepPage);
    auto* planeColumn = new QVBoxLayout;
    for (const PlaneName& p : kListed) {
        auto* button = new QRadioButton(p.caption, sepPage);
        button->setObjectName(QString("radio") + p.caption);
        button->setEnabled(model.separationEnabled(p.plane));
        // The initial choice is made before the toggled signal is connected. Otherwise it would
        // run showSeparation() while the separation label, the gauges and the graph do not exist
        // yet.
        button->setChecked(p.plane == model.separation());
        planeGroup->addButton(button);
        planeColumn->addWidget(button);
        // Indexed by the value of the plane, not by its position in the list, so the display order
        // can change without disturbing the lookup.
        planeButtons_[std::size_t(p.plane)] = button;
        const SeparationPlane plane = p.plane;
        connect(button, &QRadioButton::toggled, this, [this, plane](bool on) {
            // Switching planes emits toggled twice, off for the old button and on for the new one;
            // only the second selects a plane and redraws.
            if (!on) return;
            model_.selectSeparation(plane);
            showSeparation();
        });
    }
    grayscale_ = new QCheckBox("Grayscale", sepPage);
    grayscale_->setObjectName("checkGrayscale");
    connect(grayscale_, &QCheckBox::toggled, this, [this](bool on) {
        // The model has to change first, because showSeparation() reads its label, gauges and
        // coverage texts back from it.
        model_.setGrayscale(on);
        showSeparation();
    });
    separationLabel_ = valueLabel("labelSeparation", sepPage);
    separationLabel_->setText(text(model.separationLabel()));
    QFont big = separationLabel_->font();
    // Half as large again as the normal font: 10 points become 15.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    separationLabel_->setFont(big);
    planeColumn->addSpacing(8);
    planeColumn->addWidget(grayscale_);
    planeColumn->addStretch();
    planeColumn->addWidget(separationLabel_);
    auto* sepLayout = new QHBoxLayout(sepPage);
    sepLayout->addWidget(separation_, 1);
    sepLayout->addLayout(planeColumn);
    pages_->addTab(sepPage, "View Separations");

    // Page "Ink Coverage".
    auto* inkPage = new QWidget;
    inkPage->setObjectName("TabCoverage");
    auto* gaugeGrid = new QGridLayout;
    gaugeGrid->setVerticalSpacing(3);
    int r = 0;
    for (const PlaneName& p : kListed) {
        const std::size_t plane = std::size_t(p.plane);
        gauges_[plane] = gauge(QString("gauge") + p.caption, inkPage);
        // The joined name is a temporary that lives until the end of this statement, long enough
        // for the label to take its own copy of the text.
        coverage_[plane] = valueLabel((std::string("labelCoverage") + p.caption).c_str(), inkPage);
        coverage_[plane]->setText(text(model.coverageLabels()[plane]));
        coverage_[plane]->setMinimumWidth(40);
        coverage_[plane]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        gaugeGrid->addWidget(new QLabel(p.caption, inkPage), r, 0);
        gaugeGrid->addWidget(gauges_[plane], r, 1);
        gaugeGrid->addWidget(coverage_[plane], r, 2);
        ++r;
    }
    gaugeGrid->setColumnStretch(1, 1);
    graph_ = new RgbPicture(model.graph(), false, inkPage);
    graph_->setObjectName("imagegraph");
    graph_->setFixedSize(PrintStatusModel::kGraphWidth, PrintStatusModel::kGraphHeight);
    includePaper_ = new QCheckBox("Include Paper", inkPage);
    includePaper_->setObjectName("checkIncludePaper");
    // Uses the same refresh as the separation page, since showSeparation() also updates the
    // gauges, the coverage labels and the graph of this page.
    connect(includePaper_, &QCheckBox::toggled, this, [this](bool on) {
        model_.setIncludePaper(on);
        showSeparation();
    });
    auto* graphBox = new QGroupBox("Ink Usage", inkPage);
    auto* graphLayout = new QVBoxLayout(graphBox);
    graphLayout->addWidget(graph_, 0, Qt::AlignHCenter);
    auto* inkLayout = new QVBoxLayout(inkPage);
    inkLayout->addLayout(gaugeGrid);
    inkLayout->addWidget(includePaper_);
    inkLayout->addWidget(graphBox);
    inkLayout->addStretch();
    pages_->addTab(inkPage, "Ink Coverage");

    // The whole window.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(animation_);
    buttons->addWidget(stage_, 1);
    buttons->addWidget(error_);
    buttons->addWidget(pause_);
    buttons->addWidget(abort_);
    buttons->addWidget(details_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 0);
    layout->setSpacing(2);
    layout->addLayout(buttons);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addWidget(bar_);
    layout->addWidget(pages_, 1);
    layout->addWidget(statusBar_);

    // Listens to toggled rather than clicked, so that askAbort() releasing the button in code also
    // clears pauseDown in the model.
    connect(pause_, &QPushButton::toggled, this, [this](bool down) {
        model_.pauseDown = down;
        animation_->setRunning(!down);
    });
    connect(abort_, &QPushButton::clicked, this, [this] { askAbort(); });
    connect(details_, &QToolButton::toggled, this, [this](bool down) { setDetails(down); });
    connect(queue_, &QPushButton::clicked, this, [this] { openQueue(); });

    // The width must be fixed before setDetails() runs, because the window is placed by its right
    // edge. The explicit call is needed as well: the Details button starts unchecked, so no
    // toggled signal would set the first height.
    setFixedWidth(480);
    setDetails(false);
    animation_->setRunning(true);
    show();
    pump();
}

// The model outlives the window, so a pause still held down is released here; without the button
// nobody could end it.
QtPrintStatusWindow::~QtPrintStatusWindow() {
    animation_->setRunning(false);
    model_.pauseDown = false;
}

// Shows or hides the tab pages and places the window again. The new height must be set before the
// move, which reads height() to keep the bottom edge in place.
void QtPrintStatusWindow::setDetails(bool down) {
    pages_->setVisible(down);
    setFixedHeight(down ? kHeightWithDetails : kHeightWithoutDetails);
    // at the right edge of the screen, 8 pixels above the bottom of the work area
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        const QRect frame = frameGeometry();
        // QRect::right() and bottom() name the last pixel inside, hence the + 1. With a work area
        // of 1920 by 1040 at the origin, a frame adding 2 by 30 pixels and a window of 480 by 100,
        // the move goes to x = 1919 + 1 - 480 - 2 = 1438 and y = 1039 + 1 - 8 - 100 - 30 = 902, so
        // the frame ends at 1920 and 1032.
        const int frameWidth = frame.width() - width(), frameHeight = frame.height() - height();
        move(area.right() + 1 - width() - frameWidth, area.bottom() + 1 - 8 - height() - frameHeight);
    }
}

// Runs the click handlers as well as repaints, so pauseDown and abortMark can change during any
// call that pumps: the constructor, showRefresh() and showPreview().
void QtPrintStatusWindow::pump() { QCoreApplication::processEvents(); }

// Asks first and only marks the abort in the model; the window itself stays open. When the click
// arrives through pump(), that call does not return until the question is answered.
void QtPrintStatusWindow::askAbort() {
    const bool wasRunning = animation_->running();
    animation_->setRunning(false);
    if (ui_.messageBox("Abort Printing?", kCaption, MessageButtons::YesNo, MessageIcon::Question) ==
        MessageAnswer::Yes) {
        // Releasing Pause clears pauseDown through the toggled handler, so the job is not left
        // paused with an abort pending. The same handler starts the animation again, which is why
        // it is stopped once more afterwards.
        pause_->setChecked(false);
        animation_->setRunning(false);
        model_.abortMark = true;
    } else {
        // Restores the earlier state instead of simply starting, so the animation of a paused job
        // stays still after No.
        animation_->setRunning(wasRunning);
    }
}

// Without a printer entry the name stays empty and is passed on like that. A device name is cut at
// its first " on ", so "Studio on lp0" becomes "Studio".
void QtPrintStatusWindow::openQueue() {
    const std::optional<PrinterEntry> entry = spooler_.printerAt(model_.job().printerIndex);
    std::string name = entry ? entry->deviceName : std::string();
    if (const std::size_t on = name.find(" on "); on != std::string::npos) name.resize(on);
    // An empty address skips both attempts below and leads straight to the message. Otherwise the
    // settings program is started only if opening the address failed.
    const std::string address = PrintStatusModel::queueAddress(name);
    // the print system's page of the queue, else the desktop's printer settings
    if (!address.empty() && (shell_.openDocument(address) || shell_.startProgram("system-config-printer", {})))
        return;
    ui_.messageBox("Queue for Printer " + name + " is not available", kCaption, MessageButtons::Ok,
                   MessageIcon::Warning);
}

void QtPrintStatusWindow::closeEvent(QCloseEvent* event) {
    // a job in progress is ended through Abort, not by closing its window
    event->ignore();
    askAbort();
}

// Copies the model's current texts and progress into the widgets, then lets Qt handle events. The
// model's texts must be up to date before the call, since nothing is computed here.
void QtPrintStatusWindow::showRefresh() {
    const PrintStatusTexts& t = model_.texts();
    stage_->setText(text(t.stage));
    jobName_->setText(text(t.jobName));
    pageNo_->setText(text(t.pageNumber));
    elapsed_->setText(text(t.elapsed));
    remaining_->setText(text(t.remaining));
    totalTime_->setText(text(t.totalTime));
    sent_->setText(text(t.sent));
    totalSize_->setText(text(t.totalSize));
    scanline_->setText(text(t.scanline));
    throughput_->setText(text(t.throughput));
    speed_->setText(text(t.speed));
    statusPanel_->setText(text(t.statusBar));
    // One percentage drives all three bars. QProgressBar ignores a value outside its range of 0 to
    // 100 and keeps the old one.
    bar_->setValue(t.percent);
    jobGauge_->setValue(t.percent);
    previewGauge_->setValue(t.percent);
    // The model's wish alone is not enough: without the check of the button, each refresh would
    // restart the animation during a pause.
    animation_->setRunning(t.animationRunning && !pause_->isChecked());
    error_->setVisible(t.errorVisible);
    pump();
    update();
}

// Brings the separation page and the ink page in line with the model. The index is the plane's
// numeric value, so the eight listed planes must have the values 0 to 7; a gap would leave a null
// gauge to be used here. It does not pump, so the button handlers can call it without handling
// further events inside themselves.
void QtPrintStatusWindow::showSeparation() {
    separationLabel_->setText(text(model_.separationLabel()));
    for (std::size_t p = 0; p < 8; ++p) {
        gauges_[p]->setValue(model_.gauges()[p]);
        coverage_[p]->setText(text(model_.coverageLabels()[p]));
    }
    separation_->update();
    graph_->update();
}

// update() only schedules a repaint; the pump at the end lets it happen now, before control goes
// back to the caller.
void QtPrintStatusWindow::showPreview() {
    preview_->update();
    showSeparation();
    pump();
}

}  // namespace vz
