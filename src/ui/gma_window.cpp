/*
 * Shows one record's soft proof under a small title bar of its own and reports presses to its
 * owner through callbacks. Mouse events of the title panel, caption and picture arrive in
 * eventFilter(), which either selects the record or drags the window inside its panel.
 * setSmallView() picks the full or half-size picture and then has fitToContent() size the frame
 * and shorten the caption. A negative method marks an original, which can be neither selected nor
 * edited.
 */
#include "ui/gma_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vz {

GmaWindow::GmaWindow(const GmaRecord& record, const std::string& title, const QImage& picture, QWidget* panel)
    : QFrame(panel), record_(record), title_(title), picture_(picture) {
    setObjectName("gmaWindow");
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    titlePanel_ = new QWidget(this);
    titlePanel_->setObjectName("titlePanel");
    titlePanel_->setFixedHeight(22);
    titlePanel_->setAutoFillBackground(true);
    QPalette p = titlePanel_->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Highlight));
    p.setColor(QPalette::WindowText, p.color(QPalette::HighlightedText));
    titlePanel_->setPalette(p);
    caption_ = new QLabel(titlePanel_);
    caption_->setObjectName("caption");
    caption_->setToolTip(QString::fromStdString(title));
    // A label otherwise asks for the width of its whole text, and a long title would push the
    // buttons aside.
    caption_->setMinimumWidth(1);
    // The title bar's own glyphs, small enough to leave the caption its room.
    auto titleButton = [this](const char* name, const char* hint) {
        auto* b = new QToolButton(titlePanel_);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setFixedSize(18, 18);
        b->setIconSize(QSize(14, 14));
        return b;
    };
    viewToggle_ = titleButton("smallBigPreview", "Small/Big Preview");
    viewToggle_->setCheckable(true);
    edit_ = titleButton("edit", "Activate Edit Screen");
    edit_->setText("Edit");
    edit_->setFixedWidth(edit_->sizeHint().width() + 4);
    edit_->setEnabled(!isOriginal());
    auto* close = titleButton("close", "Close");
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    auto* row = new QHBoxLayout(titlePanel_);
    row->setContentsMargins(4, 0, 2, 0);
    row->setSpacing(2);
    row->addWidget(caption_, 1);
    row->addWidget(viewToggle_);
    row->addWidget(edit_);
    row->addWidget(close);
    image_ = new QLabel(this);
    image_->setObjectName("picture");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    column->addWidget(titlePanel_);
    column->addWidget(image_);
    titlePanel_->installEventFilter(this);
    caption_->installEventFilter(this);
    image_->installEventFilter(this);

    // setChecked() does not emit clicked, so setSmallView() can set the button without running
    // this handler again.
    connect(viewToggle_, &QToolButton::clicked, this, [this](bool down) {
        setSmallView(down);
        raise();
    });
    // Selecting comes first, so that the preview has been given this record by the time onEdit
    // raises it.
    connect(edit_, &QToolButton::clicked, this, [this] {
        if (onSelect) onSelect(*this);
        if (onEdit) onEdit(*this);
    });
    // The window is hidden, not deleted: the list still holds its pointer and skips it by
    // isHidden().
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        if (onClosed) onClosed(*this);
    });
    setSmallView(false);
}

void GmaWindow::setSmallView(bool small) {
    small_ = small;
    viewToggle_->setChecked(small);
    // The glyph shows what a click does: enlarge a small window, shrink a big one.
    viewToggle_->setIcon(style()->standardIcon(small ? QStyle::SP_TitleBarMaxButton : QStyle::SP_TitleBarMinButton));
    titlePanel_->hide();
    image_->hide();
    // Both sizes are made from picture_, so switching back and forth loses no detail. Halving
    // drops an odd pixel: 301 becomes 150.
    if (small)
        image_->setPixmap(QPixmap::fromImage(picture_.scaled(picture_.width() / 2, picture_.height() / 2,
                                                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    else
        image_->setPixmap(QPixmap::fromImage(picture_));
    resize(20, 20);
    titlePanel_->show();
    image_->show();
    fitToContent();
}

void GmaWindow::fitToContent() {
    // A 400 by 300 picture in the small view gives 204 by 176: half the picture, 4 for the
    // column's margins and 22 for the title panel.
    const int w = (small_ ? picture_.width() / 2 : picture_.width()) + 4;
    const int h = (small_ ? picture_.height() / 2 : picture_.height()) + 22 + 4;
    resize(std::max(w, 120), h);
    const QString title = QString::fromStdString(title_);
    // Margins take 4 and 6 pixels, the buttons their widths and three gaps of 2. With "Edit" 40
    // wide, a window of 204 leaves 112 for the caption; the tool tip keeps the full title.
    const int buttons = viewToggle_->width() + edit_->width() + 18 + 3 * 2;
    caption_->setText(caption_->fontMetrics().elidedText(title, Qt::ElideRight, width() - 4 - 6 - buttons));
}

bool GmaWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse) return QFrame::eventFilter(watched, event);
    const bool onPicture = watched == image_;
    if (event->type() == QEvent::MouseButtonPress) {
        raise();
        if (onPicture) {
            if (!isOriginal() && onSelect) onSelect(*this);
        } else {
            moving_ = true;
            // The mouse position is global and pos() relative to the panel, but their difference
            // holds for the whole drag: pressed at 640 with the window at 100, the offset is 540,
            // and a mouse at 650 proposes 110.
            dragOffset_ = mouse->globalPosition().toPoint() - pos();
        }
        return true;
    }
    if (event->type() == QEvent::MouseMove && moving_) {
        QPoint proposed = mouse->globalPosition().toPoint() - dragOffset_;
        WindowRect r = SnapWindow({proposed.x(), proposed.y(), width(), height()},
                                  neighbours ? neighbours(*this) : std::vector<WindowRect>{});
        move(r.x, r.y);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        moving_ = false;
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace vz
