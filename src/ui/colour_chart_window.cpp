/*
 * Lets the user pick a hue, previews the colour chart for it and prints or saves that chart under
 * a chosen name. The hue box holds the one hue value: the list of standard colours and the hue bar
 * both write to it, and its change signal brings the list, bar and chart into line. While the bar
 * is being dragged the chart is left as it was and drawn once on release. Printing draws a
 * separate chart at print size, in Lab instead of RGB, from the same engine mapper.
 */
#include "ui/colour_chart_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "gma/colour_chart.h"
#include "gma/gma_editor_commands.h"
#include "platform/printf_text.h"

namespace vz {
namespace {

// QColor becomes invalid when a component lies outside 0..255, so each channel is clipped first.
QColor screenColour(const Rgb& rgb) {
    return QColor(std::clamp(rgb.r, 0, 255), std::clamp(rgb.g, 0, 255), std::clamp(rgb.b, 0, 255));
}

}  // namespace

ColourChartWindow::ColourChartWindow(ColourEngine& engine, UserInteraction& ui, HostActionCallback printCallback,
                                     std::filesystem::path listFolder, QWidget* parent)
    : QDialog(parent), engine_(engine), ui_(ui), printCallback_(std::move(printCallback)), listFolder_(std::move(listFolder)) {
    setWindowTitle("Custom Color Charts");
    hueBox_ = new QSpinBox(this);
    hueBox_->setObjectName("hueBox");
    hueBox_->setRange(0, 360);
    hueBox_->setSingleStep(15);
    standardColours_ = new QListWidget(this);
    standardColours_->setObjectName("standardColours");
    for (const StandardColour& c : kStandardColours) standardColours_->addItem(QString::fromUtf8(c.name));
    standardColours_->setFixedWidth(120);
    hueBar_ = new ImageBox("hueBar", 360, 24, this);
    chart_ = new ImageBox("chart", 340, 435, this);
    status_ = new QLabel(this);
    status_->setObjectName("status");
    auto* printButton = new QPushButton("Print", this);
    printButton->setObjectName("print");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel");

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Hue", this));
    left->addWidget(hueBox_);
    left->addWidget(new QLabel("Standard Colors", this));
    left->addWidget(standardColours_, 1);
    left->addWidget(printButton);
    left->addWidget(cancel);
    auto* right = new QVBoxLayout;
    right->addWidget(hueBar_);
    right->addWidget(chart_);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addWidget(status_);

    connect(hueBox_, &QSpinBox::valueChanged, this, [this] { hueChanged(); });
    connect(standardColours_, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current row, which must not index the table.
        if (row >= 0 && !hueBox_->signalsBlocked()) hueBox_->setValue(nint(kStandardColours[std::size_t(row)].hue));
    });
    hueBar_->onPress = [this](QMouseEvent* e) {
        // Set before the hue changes, so that hueChanged already skips the chart on the first
        // press.
        dragging_ = true;
        dragHueBar(int(e->position().x()));
    };
    hueBar_->onMove = [this](QMouseEvent* e) {
        if (dragging_) dragHueBar(int(e->position().x()));
    };
    hueBar_->onRelease = [this](QMouseEvent*) {
        dragging_ = false;
        // Drawn here because hueChanged left the chart out during the drag.
        drawChart();
    };
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The box starts at 0 and has sent no change signal yet, so the first list selection, bar and
    // chart need this direct call.
    hueChanged();
}

int ColourChartWindow::hue() const { return hueBox_->value(); }
void ColourChartWindow::setHue(int degrees) { hueBox_->setValue(degrees); }

std::string ColourChartWindow::standardName() const {
    return kStandardColours[std::size_t(NearestStandardColour(hue()))].name;
}

void ColourChartWindow::hueChanged() {
    // Selecting the row would otherwise fire currentRowChanged, which sets the box to the standard
    // colour's own hue and so overwrites the value just entered.
    standardColours_->blockSignals(true);
    standardColours_->setCurrentRow(NearestStandardColour(hue()));
    standardColours_->blockSignals(false);
    drawHueBar();
    if (!dragging_) drawChart();
}

void ColourChartWindow::dragHueBar(int x) {
    const int w = hueBar_->width();
    // Positions beyond the ends are held on the bar: with 360 pixels, x = 90 gives 90 degrees and
    // anything past the right edge gives 359. The box itself still accepts 360.
    hueBox_->setValue(nint(std::clamp(x, 0, w - 1) * 360.0 / w));
    // update() only schedules a repaint; handling events here lets the bar follow the mouse.
    // Further mouse moves can re-enter this method, so code added after this call could find a
    // newer hue.
    QApplication::processEvents();
}

void ColourChartWindow::drawHueBar() {
    const int w = hueBar_->width(), h = hueBar_->height();
    QImage& image = hueBar_->image;
    QPainter painter(&image);
    ColourModels& models = engine_.models();
    for (int x = 0; x <= w; ++x) {
        const double degrees = x * 360.0 / w;
        const double c = 150, rad = degrees * std::numbers::pi / 180;
        // Lightness and chroma stay fixed and only the angle varies: 0 degrees gives a = 150, b =
        // 0, and 90 degrees gives a = 0, b = 150.
        painter.setPen(screenColour(models.JabToRgb(Jab{65, c * std::cos(rad), c * std::sin(rad)})));
        painter.drawLine(x, 0, x, h);
    }
    // The marker, drawn inverting as the bar shows it.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // XOR with white inverts what lies beneath, a channel of 200 becoming 55, so the marker stands
    // out against the colours. The old marker needs no removal, as the loop above repaints the
    // whole bar.
    painter.setPen(Qt::white);
    const int mx = nint(hue() * w / 360.0);
    painter.drawLine(mx, 0, mx, h);
    const int r = (h - 5) / 2;
    painter.drawEllipse(QPoint(mx, h / 2), r, r);
    painter.end();
    hueBar_->update();
}

void ColourChartWindow::drawChart() {
    const std::string name = format("%s (%.0f)", standardName().c_str(), double(hue()));
    const GamutMapper& mapper = engine_.mapper();
    // Sized to the preview widget and encoded as RGB for the screen, while print() asks for Lab at
    // the print dimensions.
    ColourChart chart = DrawColourChart(engine_.models(), mapper.destination, mapper.jd, chart_->width(),
                                        chart_->height(), name, ChartEncoding::Rgb, false, hue(), &text_);
    chart_->image = toQImage(chart.bitmap.raw());
    chart_->update();
    status_->setText(QString::fromStdString(name + "  Cusp C*=" + format("%.0f", chart.cmax)));
}

void ColourChartWindow::print() {
    const std::string profile = std::filesystem::path(engine_.profilePath()).stem().string();
    const std::string proposed = format("%s_%s_(%.0f)", profile.c_str(), standardName().c_str(), double(hue()));
    std::optional<std::string> name =
        ui_.inputBox("Specify Color Chart Name",
                     "Please enter a unique name to identify this chart.\r\rNote: The name should be a valid DOS filename.",
                     proposed);
    // Cancelling or clearing the name ends here, before a chart is drawn or either question is
    // asked.
    if (!name || name->empty()) return;
    const GamutMapper& mapper = engine_.mapper();
    // One chart serves both questions below: its bitmap goes to the printer and its lines to the
    // colour list, so the list can be saved even when printing is declined.
    ColourChart chart = DrawColourChart(engine_.models(), mapper.destination, mapper.jd, kChartPrintWidth,
                                        kChartPrintHeight, *name, ChartEncoding::Lab, true, hue(), &text_);
    if (ui_.messageBox("Print this Color Chart?", "Custom Color Charts", MessageButtons::YesNo, MessageIcon::Question) ==
            MessageAnswer::Yes &&
        printCallback_)
        printCallback_(kActionPrintBitmap, reinterpret_cast<intptr_t>(&chart.bitmap.raw()), kChartPrintResolution,
                       kChartPrintResolution);
    if (ui_.messageBox("Save Colors as Spot Color List?", "Custom Color Charts", MessageButtons::YesNo,
                       MessageIcon::Question) == MessageAnswer::Yes) {
        const std::filesystem::path file = ColourChartFile(listFolder_, *name);
        // A failed write is reported and nothing more; the window stays open for another try.
        if (!WriteColourChartFile(file, chart.lines))
            ui_.messageBox("Unable to Save File!\r\r" + file.string(), "Custom Color Charts", MessageButtons::Ok,
                           MessageIcon::Error);
    }
}

void runColourChart(QWidget* parent, ColourEngine& engine, UserInteraction& ui, const HostActionCallback& print,
                    const std::filesystem::path& listFolder) {
    // The window lives on the stack for the modal run, and its result is not passed on because
    // printing and saving happen while it is open.
    ColourChartWindow window(engine, ui, print, listFolder, parent);
    window.exec();
}

}  // namespace vz
