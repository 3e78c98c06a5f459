#include "ui/gma_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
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
    auto* caption = new QLabel(QString::fromStdString(title), titlePanel_);
    caption->setObjectName("caption");
    viewToggle_ = new QToolButton(titlePanel_);
    viewToggle_->setObjectName("smallBigPreview");
    viewToggle_->setText("S");
    viewToggle_->setToolTip("Small/Big Preview");
    viewToggle_->setCheckable(true);
    edit_ = new QToolButton(titlePanel_);
    edit_->setObjectName("edit");
    edit_->setText("Edit");
    edit_->setToolTip("Activate Edit Screen");
    edit_->setEnabled(!isOriginal());
    auto* close = new QToolButton(titlePanel_);
    close->setObjectName("close");
    close->setText("x");
    close->setToolTip("Close");
    auto* row = new QHBoxLayout(titlePanel_);
    row->setContentsMargins(4, 0, 2, 0);
    row->setSpacing(2);
    row->addWidget(caption, 1);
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
    caption->installEventFilter(this);
    image_->installEventFilter(this);

    connect(viewToggle_, &QToolButton::clicked, this, [this](bool down) {
        setSmallView(down);
        raise();
    });
    connect(edit_, &QToolButton::clicked, this, [this] {
        if (onSelect) onSelect(*this);
        if (onEdit) onEdit(*this);
    });
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        if (onClosed) onClosed(*this);
    });
    setSmallView(false);
}

void GmaWindow::setSmallView(bool small) {
    small_ = small;
    viewToggle_->setChecked(small);
    titlePanel_->hide();
    image_->hide();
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
    const int w = (small_ ? picture_.width() / 2 : picture_.width()) + 4;
    const int h = (small_ ? picture_.height() / 2 : picture_.height()) + 22 + 4;
    resize(std::max(w, 120), h);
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
