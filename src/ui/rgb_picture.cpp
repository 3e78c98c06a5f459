// Painting of model pictures and the animation.
#include "ui/rgb_picture.h"

#include <QPainter>
#include <cmath>

namespace vz {

// Converts model pictures to Qt images and paints them, and draws a ring of eight dots as a busy
// sign. The conversion passes a line length of width * 3 because the rows are packed, whereas Qt
// would otherwise expect padding to four bytes: 5 pixels take 15 bytes, not 16. The final copy
// detaches the result from the model's buffer, and an empty picture gives a null image that the
// painting skips.
QImage toQImage(const RgbImage& image) {
    if (image.width <= 0 || image.height <= 0) return QImage();
    return QImage(image.rgb.data(), image.width, image.height, image.width * 3, QImage::Format_RGB888).copy();
}

RgbPicture::RgbPicture(const RgbImage& image, bool framed, QWidget* parent)
    : QWidget(parent), image_(image), framed_(framed) {}

// Six spare pixels on each side leave room for the frame and the shadow.
QSize RgbPicture::sizeHint() const { return {image_.width + 12, image_.height + 12}; }

void RgbPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage picture = toQImage(image_);
    if (!framed_) {
        // Unframed pictures are stretched to the widget; framed ones keep their size and are
        // centred.
        if (!picture.isNull()) p.drawImage(rect(), picture);
        return;
    }
    if (picture.isNull()) return;
    const QRect at((width() - picture.width()) / 2, (height() - picture.height()) / 2, picture.width(),
                   picture.height());
    // Painted first, so the picture covers all but the right and lower edge.
    p.fillRect(at.translated(3, 3).adjusted(-1, -1, 1, 1), QColor(128, 128, 128));
    p.drawImage(at.topLeft(), picture);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel beyond the rectangle's width: a 100 wide picture at x 6 gets
    // lines at 5 and 106, just outside it.
    p.drawRect(at.adjusted(-1, -1, 0, 0));
}

RunningAnimation::RunningAnimation(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    timer_.setInterval(120);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        phase_ = (phase_ + 1) % 8;
        update();
    });
}

void RunningAnimation::setRunning(bool on) {
    // Starting an active timer again would restart its interval, so repeated calls could hold the
    // animation still.
    if (on == timer_.isActive()) return;
    if (on) timer_.start();
    else timer_.stop();
    update();
}

void RunningAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The margin of 5 keeps the lit dot, 3.5 in radius, inside the widget.
    const double radius = width() / 2.0 - 5;
    for (int i = 0; i < 8; ++i) {
        const double angle = i * 3.14159265358979 / 4;
        const QPointF at = centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
        const bool lit = running() && i == phase_;
        p.setPen(Qt::NoPen);
        p.setBrush(lit ? QColor(0, 120, 215) : QColor(170, 170, 170));
        p.drawEllipse(at, lit ? 3.5 : 2.5, lit ? 3.5 : 2.5);
    }
}

}  // namespace vz
