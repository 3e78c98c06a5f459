// Small painting helpers the windows share: a model's RGB picture centred in
// a frame with its shadow, and the little running animation.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "output/print_status_model.h"

namespace vz {

QImage toQImage(const RgbImage& image);

// Paints `image` (owned by a model, read at every paint) centred in the
// widget with a black frame and a shadow 3 pixels right and below; with
// `stretch` it fills the widget instead.
class RgbPicture final : public QWidget {
public:
    RgbPicture(const RgbImage& image, bool framed, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const RgbImage& image_;
    bool framed_;
};

// A ring of dots whose bright dot goes round while running.
class RunningAnimation final : public QWidget {
public:
    explicit RunningAnimation(QWidget* parent);
    void setRunning(bool on);
    bool running() const { return timer_.isActive(); }
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer timer_;
    int phase_ = 0;
};

}  // namespace vz
