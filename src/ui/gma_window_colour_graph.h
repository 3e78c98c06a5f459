// ColourGraphWindow, the "Color Specific Parameters" tool window beside the
// preview: the working record's polar blend (red) and hue shift (black) over
// the hue circle, the twelve hue nodes and a hue bar under them.
#pragma once

#include <QDialog>

#include "colour/colour_engine.h"
#include "ui/gma_window_pictures.h"

namespace vz {

class ColourGraphWindow final : public QDialog {
public:
    ColourGraphWindow(ColourEngine& engine, QWidget* parent = nullptr);
    // The preview sets the node it edits and repaints the graph with its patch grids.
    void setSelectedNode(int node);
    void repaintGraph();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ColourEngine& engine_;
    int selected_ = -1;
    ImageBox* plot_;
    ImageBox* hueBar_;
};

}  // namespace vz
