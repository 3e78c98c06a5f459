// What the gamut-mapping tools' windows share: their bitmaps shown as Qt
// images and back, and text drawn into the bitmaps they print with Qt's fonts.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "gma/lab_pictures.h"
#include "platform/bitmap.h"

namespace vz {

// A 24- or 32-bit bitmap as an RGB image (copied).
QImage toQImage(const VzBitmap& bitmap);
// An image as a 24-bit bitmap.
Bitmap fromQImage(const QImage& image);

class QtTextPainter final : public TextPainter {
public:
    void drawText(VzBitmap& bitmap, int x, int y, std::string_view text, std::string_view font, int pixelHeight,
                  PixelColour colour) override;
    int textWidth(std::string_view text, std::string_view font, int pixelHeight) override;
    int textHeight(std::string_view text, std::string_view font, int pixelHeight) override;
};

// A fixed-size paint box: shows its image and hands mouse events to its owner.
class ImageBox final : public QWidget {
public:
    ImageBox(const char* name, int width, int height, QWidget* parent);
    QImage image;
    std::function<void(QMouseEvent*)> onPress, onMove, onRelease;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace vz
