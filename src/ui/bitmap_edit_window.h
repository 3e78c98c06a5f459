// BitmapEditWindow, the modal "Edit Bitmap Image": the picture is saved to a
// private file in the user's cache folder and opened in the desktop's image
// editor; once the editor has written the file, "Apply" takes the edited picture
// back (as 24 bits) and closes. Also the conversions between the system's
// bitmaps and Qt's pictures.
#pragma once

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <filesystem>

#include "platform/bitmap.h"
#include "platform/shell.h"

class QLabel;
class QPushButton;

namespace vz {

// A 24- or 32-bit bitmap as an RGB picture (the fourth byte is not shown).
QImage bitmapToImage(const VzBitmap& bitmap);
// Any picture as a 24-bit bitmap; transparent pixels over white.
Bitmap imageToBitmap(const QImage& image);

class BitmapEditWindow final : public QDialog {
public:
    BitmapEditWindow(Bitmap& bitmap, std::filesystem::path cacheFolder, Shell& shell, QWidget* owner = nullptr);
    ~BitmapEditWindow() override;

    // The picture's file, empty before the window was first shown (or when it
    // could not be written).
    const std::filesystem::path& file() const { return file_; }
    // Whether the editor has written the file since it was saved.
    bool editorHasWritten() const;
    // Reads the edited file into the bitmap and closes with OK; a file that is
    // not a picture leaves the bitmap and the window as they are.
    void apply();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startEditing();
    void checkFile();

    Bitmap& bitmap_;
    std::filesystem::path cacheFolder_;
    Shell& shell_;
    std::filesystem::path file_;
    std::filesystem::file_time_type savedTime_{};
    std::uintmax_t savedSize_ = 0;
    bool started_ = false;
    QTimer poll_;
    QLabel* picture_;
    QLabel* status_;
    QPushButton* apply_;
};

// Shows the window for `bitmap`: true when the user applied the edited picture
// (the bitmap then holds it), false when cancelled (the bitmap is unchanged).
bool EditBitmapImage(Bitmap& bitmap, const std::filesystem::path& cacheFolder, Shell& shell, QWidget* owner);

}  // namespace vz
