// Layout and behaviour of the bitmap editing window.
#include "ui/bitmap_edit_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <unistd.h>

#include "platform/atomic_file.h"

namespace vz {

// Rows are addressed one at a time because source and target may pad them differently. The bitmap
// keeps blue first and RGB888 wants red first, so bytes 0 and 2 change places.
QImage bitmapToImage(const VzBitmap& bitmap) {
    checkBitmap(bitmap);
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB888);
    // 24 bits give 3 and 32 bits give 4, so the source pointer steps over a fourth byte while the
    // target moves on by 3.
    const int bytes = bitmap.bitsPerPixel / 8;
    for (int32_t y = 0; y < bitmap.height; ++y) {
        // Widened before multiplying: row 20000 at a stride of 120000 is byte 2,400,000,000, which
        // does not fit in 32 signed bits.
        const uint8_t* from = bitmap.pixels + std::ptrdiff_t(y) * bitmap.stride;
        uchar* to = image.scanLine(y);
        for (int32_t x = 0; x < bitmap.width; ++x, from += bytes, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return image;
}

// Painting over a white ground settles both pixel format and transparency, so the copy loop meets
// one layout: a half transparent black pixel arrives as mid grey.
Bitmap imageToBitmap(const QImage& image) {
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels of flat are read.
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    Bitmap bitmap(flat.width(), flat.height(), 24);
    for (int y = 0; y < flat.height(); ++y) {
        const uchar* from = flat.constScanLine(y);
        uint8_t* to = bitmap.row(y);
        for (int x = 0; x < flat.width(); ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return bitmap;
}

BitmapEditWindow::BitmapEditWindow(Bitmap& bitmap, std::filesystem::path cacheFolder, Shell& shell, QWidget* owner)
    : QDialog(owner), bitmap_(bitmap), cacheFolder_(std::move(cacheFolder)), shell_(shell) {
    setObjectName("fEditBitmap");
    setWindowTitle("Edit Bitmap Image");
    setModal(true);
    picture_ = new QLabel(this);
    picture_->setObjectName("OleContainer1");
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setMinimumSize(320, 240);
    picture_->setFrameShape(QFrame::StyledPanel);
    status_ = new QLabel(this);
    status_->setObjectName("StatusBar1");
    apply_ = new QPushButton("Apply", this);
    apply_->setObjectName("buttonApply");
    apply_->setEnabled(false);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("buttonCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Edit the picture in the image editor, save it there, then press Apply.", this));
    layout->addWidget(picture_, 1);
    layout->addLayout(buttons);
    layout->addWidget(status_);
    if (bitmap_) picture_->setPixmap(QPixmap::fromImage(bitmapToImage(bitmap_.raw())));
    connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    poll_.setInterval(250);
    connect(&poll_, &QTimer::timeout, this, [this] { checkFile(); });
}

BitmapEditWindow::~BitmapEditWindow() {
    // An empty path means no temporary file was made. The error code overload keeps a failed
    // removal from throwing out of the destructor.
    if (file_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(file_, ec);
}

void BitmapEditWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The editor is started once the window is on screen, as the person sees
    // where the picture will come back.
    if (!started_) QTimer::singleShot(0, this, [this] { startEditing(); });
    // Showing the window again after hiding it must not make a second file or start a second
    // editor.
    started_ = true;
}

void BitmapEditWindow::startEditing() {
    // With an empty bitmap nothing is written or polled, so Apply stays disabled.
    if (!bitmap_) return;
    std::error_code ec;
    std::filesystem::create_directories(cacheFolder_, ec);
    // Replaces the folder's permissions, taking access from group and others. Errors here are not
    // reported; an unusable folder shows when mkstemps fails.
    std::filesystem::permissions(cacheFolder_, std::filesystem::perms::owner_all, ec);
    // A name nobody can guess or plant beforehand, readable by the user alone.
    std::string pattern = (cacheFolder_ / "~temp-XXXXXX.bmp").string();
    // mkstemps creates the file and writes the chosen name into pattern; 4 is the length of the
    // ".bmp" ending it must keep.
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0) {
        status_->setText("No temporary folder for the picture: " + QString::fromStdString(cacheFolder_.string()));
        return;
    }
    ::close(fd);
    // Stored before writing, so the destructor also removes the file when writeBmp throws.
    file_ = pattern;
    try {
        writeBmp(file_, bitmap_.raw());
        // Time and size right after our own write are the baseline for editorHasWritten().
        savedTime_ = std::filesystem::last_write_time(file_);
        savedSize_ = std::filesystem::file_size(file_);
    } catch (const std::exception& e) {
        status_->setText(QString::fromStdString(e.what()));
        return;
    }
    status_->setText(QString::fromStdString(file_.string()));
    if (!shell_.openDocument(file_.string()))
        status_->setText("No image editor could be started for " + QString::fromStdString(file_.string()));
    // Polling starts even if no editor opened, so a save made from a program started by hand is
    // noticed too.
    poll_.start();
}

// Either a new time or a new size counts, which catches a quick save that leaves the time stamp
// equal but changes the length. A file that can't be queried, such as one being replaced, counts
// as not written.
bool BitmapEditWindow::editorHasWritten() const {
    if (file_.empty()) return false;
    std::error_code ec, sizeError;
    const auto time = std::filesystem::last_write_time(file_, ec);
    const auto size = std::filesystem::file_size(file_, sizeError);
    return !ec && !sizeError && (time != savedTime_ || size != savedSize_);
}

void BitmapEditWindow::checkFile() {
    const bool written = editorHasWritten();
    // Decoding happens while Apply is still disabled, so the 250 ms timer does not load the
    // picture again on each tick.
    if (written && !apply_->isEnabled()) {
        const QImage edited(QString::fromStdString(file_.string()));
        if (!edited.isNull()) picture_->setPixmap(QPixmap::fromImage(edited));
    }
    apply_->setEnabled(written);
}

// Checks the file afresh, as it may have changed since the last tick. bitmap_ refers to the
// caller's object, so the assignment hands over the result before the window closes.
void BitmapEditWindow::apply() {
    if (!editorHasWritten()) return;
    const QImage edited(QString::fromStdString(file_.string()));
    if (edited.isNull()) {
        status_->setText("The edited file is not a picture (yet): " + QString::fromStdString(file_.string()));
        return;
    }
    bitmap_ = imageToBitmap(edited);
    accept();
}

bool EditBitmapImage(Bitmap& bitmap, const std::filesystem::path& cacheFolder, Shell& shell, QWidget* owner) {
    BitmapEditWindow window(bitmap, cacheFolder, shell, owner);
    return window.exec() == QDialog::Accepted;
}

}  // namespace vz
