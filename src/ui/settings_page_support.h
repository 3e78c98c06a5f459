// What the settings dialog's pages share: the guard of the dialog's updating
// flag, texts and colours between the model and Qt, and the "More Info..."
// button each page carries.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <string_view>

#include "platform/bitmap.h"

class QPushButton;
class QWidget;

namespace vz {

// While the dialog fills its controls their change handlers do nothing: the
// guard sets the flag for its life, then puts back what it was.
class Updating {
public:
    explicit Updating(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Updating() { flag_ = was_; }
    Updating(const Updating&) = delete;
    Updating& operator=(const Updating&) = delete;

private:
    bool& flag_;
    bool was_;
};

inline QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline PixelColour pixelColour(const QColor& c) {
    return {uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())};
}
// A bitmap of the model as a Qt picture.
QImage bitmapImage(const VzBitmap& bitmap);

// Makes the "More Info..." button of `topic` on `parent`, named `name`.
using MoreInfoButton = std::function<QPushButton*(QWidget* parent, const char* topic, const char* name)>;

}  // namespace vz
