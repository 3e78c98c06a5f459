// The progress window and its cube picture.
#include "ui/progress_window.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPolygon>
#include <QVBoxLayout>

#include "ui/progress_cube.h"

namespace vz {

// Keeps the cube as an image that drawTile adds to, while a small child widget copies that image
// to the screen whenever it paints. Tiles therefore stay visible after the window was covered,
// without being computed again. Text, bar and cube are repainted directly in their setters, so a
// build that keeps the thread busy still shows its progress.
class ProgressWindow::Picture final : public QWidget {
public:
    Picture(const QImage& image, QWidget* parent) : QWidget(parent), image_(image) {
        setFixedSize(image.size());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, image_);
    }

private:
    // A reference, so that tiles drawn later into the window's picture_ appear here; the image
    // must exist whenever this widget paints.
    const QImage& image_;
};

ProgressWindow::ProgressWindow(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName("ProgressWindow");
    setWindowTitle("Progress");
    // Sized before the Picture is made, since that constructor takes its fixed size from the
    // image.
    picture_ = QImage(kCubeWidth, kCubeHeight, QImage::Format_RGB32);
    picture_.fill(palette().color(QPalette::Window));

    status_ = new QLabel("Status:", this);
    status_->setObjectName("labelStatus");
    text_ = new QLabel("Building Lookup Table", this);
    text_->setObjectName("labelText");
    text_->setMinimumWidth(220);
    bar_ = new QProgressBar(this);
    bar_->setObjectName("ProgressBar");
    bar_->setRange(0, 100);
    bar_->setValue(0);
    area_ = new Picture(picture_, this);
    area_->setObjectName("imageCube");

    auto* line = new QHBoxLayout;
    line->addWidget(status_);
    line->addWidget(text_, 1);
    auto* column = new QVBoxLayout;
    column->addLayout(line);
    column->addWidget(bar_);
    column->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(area_);
    layout->addLayout(column, 1);
    setFixedSize(sizeHint());
}

void ProgressWindow::setText(const QString& text) {
    text_->setText(text);
    text_->repaint();
}

void ProgressWindow::setPosition(int percent) {
    // QProgressBar ignores a value outside its range, so an unclamped 130 would leave the old
    // position standing instead of showing 100.
    bar_->setValue(std::clamp(percent, 0, 100));
    bar_->repaint();
}

void ProgressWindow::drawTile(int tile) {
    QPainter p(&picture_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    for (const CubeFace& face : cubeTileFaces(tile)) {
        QPolygon polygon;
        for (const CubePoint& point : face.points) polygon << QPoint(point.x, point.y);
        p.setBrush(QColor(face.colour.red, face.colour.green, face.colour.blue));
        p.drawPolygon(polygon);
    }
    // Painting on the image has to end before the repaint, which reads the same image at once.
    p.end();
    area_->repaint();
}

}  // namespace vz
