/*
 * Copies pictures between the printing code's bitmaps and Qt images pixel by pixel, draws text
 * into those bitmaps with Qt fonts, and provides a small widget that shows an image. Text is
 * measured and drawn through the same font helper, so a width or height asked for beforehand fits
 * what is drawn later. The widget keeps no logic of its own: its owner changes the public image,
 * asks for a repaint and receives the mouse events through callbacks.
 */
#include "ui/gma_window_pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace vz {
namespace {

QFont fontOf(std::string_view family, int pixelHeight) {
    QFont font(QString::fromUtf8(family.data(), qsizetype(family.size())));
    // QFont accepts only pixel sizes above zero, so a height that was scaled down to 0 becomes 1.
    font.setPixelSize(std::max(1, pixelHeight));
    return font;
}

QString textOf(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

QImage toQImage(const VzBitmap& bitmap) {
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x) {
            PixelColour p = pixelAt(bitmap, x, y);
            line[x] = qRgb(p.red, p.green, p.blue);
        }
    }
    return image;
}

Bitmap fromQImage(const QImage& source) {
    QImage image = source.convertToFormat(QImage::Format_RGB32);
    Bitmap out(image.width(), image.height(), 24);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            setPixel(out.raw(), x, y, {uint8_t(qRed(line[x])), uint8_t(qGreen(line[x])), uint8_t(qBlue(line[x])), 0});
    }
    return out;
}

void QtTextPainter::drawText(VzBitmap& bitmap, int x, int y, std::string_view text, std::string_view font,
                             int pixelHeight, PixelColour colour) {
    // Text is drawn onto a coverage mask and blended into the bitmap byte by
    // byte: both of its encodings (RGB and L*a*b*) mix linearly, so the edges
    // of small text stay smooth instead of breaking up at a threshold.
    QFont f = fontOf(font, pixelHeight);
    // The mask is as large as the measured text plus 2 pixels each way. Drawing at the ascent puts
    // the baseline so that the top of the line falls on y, not the baseline.
    QFontMetrics metrics(f);
    const QString t = textOf(text);
    QImage mask(metrics.horizontalAdvance(t) + 2, metrics.height() + 2, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setFont(f);
        painter.setPen(Qt::white);
        painter.drawText(0, metrics.ascent(), t);
    }
    auto mix = [](uint8_t under, uint8_t over, int coverage) {
        // The 127 rounds to nearest: 200 under 0 at coverage 128 gives (25400 + 0 + 127) / 255 =
        // 100. Coverage 255 gives exactly the text colour.
        return uint8_t((under * (255 - coverage) + over * coverage + 127) / 255);
    };
    for (int my = 0; my < mask.height(); ++my) {
        const int by = y + my;
        // Text may hang over any edge of the bitmap; the rows and columns outside it are skipped.
        if (by < 0 || by >= bitmap.height) continue;
        const uchar* line = mask.constScanLine(my);
        for (int mx = 0; mx < mask.width(); ++mx) {
            const int bx = x + mx, coverage = line[mx];
            if (coverage == 0 || bx < 0 || bx >= bitmap.width) continue;
            const PixelColour under = pixelAt(bitmap, bx, by);
            setPixel(bitmap, bx, by,
                     {mix(under.red, colour.red, coverage), mix(under.green, colour.green, coverage),
                      mix(under.blue, colour.blue, coverage), 0});
        }
    }
}

int QtTextPainter::textWidth(std::string_view text, std::string_view font, int pixelHeight) {
    return QFontMetrics(fontOf(font, pixelHeight)).horizontalAdvance(textOf(text));
}

int QtTextPainter::textHeight(std::string_view, std::string_view font, int pixelHeight) {
    return QFontMetrics(fontOf(font, pixelHeight)).height();
}

ImageBox::ImageBox(const char* name, int width, int height, QWidget* parent) : QWidget(parent) {
    setObjectName(QString::fromUtf8(name));
    setFixedSize(width, height);
    // With tracking on, onMove also runs while no button is held.
    setMouseTracking(true);
    image = QImage(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
}

void ImageBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

// Each callback may be left empty. The event stays accepted either way, so a press on the box does
// not travel on to the parent widget.
void ImageBox::mousePressEvent(QMouseEvent* event) {
    if (onPress) onPress(event);
}
void ImageBox::mouseMoveEvent(QMouseEvent* event) {
    if (onMove) onMove(event);
}
void ImageBox::mouseReleaseEvent(QMouseEvent* event) {
    if (onRelease) onRelease(event);
}

}  // namespace vz
