// The modeless "Progress" window of long builds: a status line, a bar and the
// colour cube that is drawn tile by tile.
#pragma once

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace vz {

class ProgressWindow final : public QWidget {
public:
    explicit ProgressWindow(QWidget* owner = nullptr);

    void setText(const QString& text);
    void setPosition(int percent);  // 0..100
    void drawTile(int tile);        // 0..63, more counts as 63

    QString text() const { return text_->text(); }
    int position() const { return bar_->value(); }
    const QImage& picture() const { return picture_; }

private:
    class Picture;
    QLabel* status_;
    QLabel* text_;
    QProgressBar* bar_;
    Picture* area_;
    QImage picture_;
};

}  // namespace vz
