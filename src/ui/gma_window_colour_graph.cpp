/*
 * Draws two parameters of the engine's working record as curves over the hue circle, with a
 * coloured hue bar under them. Setting the node or resizing the window leads to repaintGraph(),
 * which reads the record afresh, paints both pictures at the boxes' current size and hands them
 * over. A change to the working record appears only after one of these calls.
 */
#include "ui/gma_window_colour_graph.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <numbers>

#include "gma/colour_graph.h"

namespace vz {
namespace {

// The lowest byte is red: 0xFF8000 gives red 0, green 128 and blue 255.
QColor editorColour(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

ColourGraphWindow::ColourGraphWindow(ColourEngine& engine, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), engine_(engine) {
    setWindowTitle("Color Specific Parameters");
    setSizeGripEnabled(true);
    plot_ = new ImageBox("graph", 360, 160, this);
    plot_->setMinimumSize(120, 60);
    plot_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    plot_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    hueBar_ = new ImageBox("hueBar", 360, 16, this);
    hueBar_->setMaximumWidth(QWIDGETSIZE_MAX);
    hueBar_->setMinimumWidth(120);
    hueBar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* status = new QLabel("Current Hue Settings ( Black=Color, Red=Darkness)", this);
    status->setObjectName("status");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->addWidget(plot_, 1);
    column->addWidget(hueBar_);
    column->addWidget(status);
    resize(380, 230);
}

void ColourGraphWindow::setSelectedNode(int node) {
    selected_ = node;
    repaintGraph();
}

void ColourGraphWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    repaintGraph();
}

void ColourGraphWindow::repaintGraph() {
    const GmaRecord& record = engine_.workingGma();
    const int W = plot_->width(), H = plot_->height();
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(192, 192, 192));
    // Multiplying before dividing spreads the rounding: at a height of 150 the lines fall at 0, 7,
    // 15, 22 and so on.
    for (int i = 0; i <= 20; ++i) painter.drawLine(0, H * i / 20, W, H * i / 20);
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(0, H / 2, W, H / 2);
    const double toDegrees = 180 / std::numbers::pi;
    for (int n = 0; n < 12; ++n) {
        const GmaHueEntry& hue = record.hues[std::size_t(n)];
        // With selected_ at -1 no node matches and the lines all stay thin.
        painter.setPen(QPen(editorColour(hue.colour), n == selected_ ? 2 : 1));
        const int x = ColourGraphX(hue.angle * toDegrees, W);
        painter.drawLine(x, 0, x, H);
    }
    auto curve = [&](int k, QColor colour) {
        painter.setPen(QPen(colour, 2));
        auto at = [&](int n, double shift) {
            const GmaHueEntry& hue = record.hues[std::size_t(n)];
            return QPoint(ColourGraphX(hue.angle * toDegrees + shift, W), ColourGraphY(hue.params[std::size_t(k)], H));
        };
        // The curve runs on past both ends of the circle: the last node is repeated 360 degrees
        // earlier and the first 360 later. A node 11 at 330 degrees thus starts the curve at -30.
        QPoint from = at(11, -360);
        for (int n = 0; n < 12; ++n) {
            QPoint to = at(n, 0);
            painter.drawLine(from, to);
            if (n == selected_) painter.drawEllipse(QRect(QPoint(to.x() - 4, to.y() - 4), QPoint(to.x() + 5, to.y() + 5)));
            from = to;
        }
        painter.drawLine(from, at(0, 360));
    };
    // The black curve is drawn second, so it covers the red one where they cross.
    curve(6, Qt::red);
    curve(0, Qt::black);
    painter.end();
    plot_->image = image;
    plot_->update();

    const int bw = hueBar_->width(), bh = hueBar_->height();
    QImage bar(bw, bh, QImage::Format_RGB32);
    QPainter barPainter(&bar);
    // The columns cover the whole image, so it needs no fill first. The clamp is there because
    // QColor accepts only parts from 0 to 255.
    for (int x = 0; x <= bw; ++x) {
        Rgb rgb = ColourGraphBarColour(engine_.models(), x, bw);
        barPainter.setPen(QColor(std::clamp(rgb.r, 0, 255), std::clamp(rgb.g, 0, 255), std::clamp(rgb.b, 0, 255)));
        barPainter.drawLine(x, 0, x, bh);
    }
    barPainter.end();
    hueBar_->image = bar;
    hueBar_->update();
}

}  // namespace vz
