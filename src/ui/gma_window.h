// GmaWindow: one gamut-mapping variant in the GMA window list, a small tool
// window in the list's panel with a title panel ("Small/Big Preview", "Edit")
// above the soft proof rendered with its record. Moved by its title panel, it
// snaps to its neighbours' edges.
#pragma once

#include <QFrame>
#include <functional>
#include <string>

#include "colour/gma_record.h"
#include "gma/gma_window_list.h"

class QLabel;
class QToolButton;

namespace vz {

class GmaWindow final : public QFrame {
public:
    GmaWindow(const GmaRecord& record, const std::string& title, const QImage& picture, QWidget* panel);

    const GmaRecord& record() const { return record_; }
    const std::string& title() const { return title_; }
    bool isOriginal() const { return record_.method < 0; }
    bool smallView() const { return small_; }
    void setSmallView(bool small);
    const QImage& picture() const { return picture_; }

    std::function<void(GmaWindow&)> onSelect;    // press on the picture
    std::function<void(GmaWindow&)> onEdit;      // "Edit"
    std::function<void(GmaWindow&)> onClosed;    // hidden by its close button
    // The rectangles (in the panel) of the windows it snaps to while moved.
    std::function<std::vector<WindowRect>(const GmaWindow&)> neighbours;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitToContent();

    GmaRecord record_;
    std::string title_;
    QImage picture_;
    bool small_ = false;
    QPoint dragOffset_;
    bool moving_ = false;

    QWidget* titlePanel_;
    QLabel* caption_;
    QToolButton* viewToggle_;
    QToolButton* edit_;
    QLabel* image_;
};

}  // namespace vz
