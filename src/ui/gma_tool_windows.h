// The windows the soft-proof window opens, for one run of it: the GMA editor,
// the GMA window list with its windows, the colour graph, the sample print
// wizard and the black generation editor. The list and the graph are created
// on first use as children of the soft-proof window and go with it.
#pragma once

#include <QPointer>

#include "platform/shell.h"
#include "ui/gma_preview_window.h"
#include "ui/gma_window_colour_graph.h"
#include "ui/gma_window_list.h"

namespace vz {

class GmaToolWindows {
public:
    GmaToolWindows(GmaPreviewSession& session, Shell& shell) : session_(session), shell_(shell) {}

    // The hooks for the soft-proof window, which is then attached: the window
    // list's presses, "Edit Current", "Add all Presets" and "Print Samples" act on it.
    GmaPreviewHooks hooks();
    void attach(GmaPreviewWindow& preview) { preview_ = &preview; }

    GmaWindowList* windowList() const { return list_; }
    ColourGraphWindow* colourGraph() const { return graph_; }

private:
    GmaWindowList& list(QWidget* parent);
    void samples(QWidget* parent);

    GmaPreviewSession& session_;
    Shell& shell_;
    QPointer<GmaPreviewWindow> preview_;
    QPointer<GmaWindowList> list_;
    QPointer<ColourGraphWindow> graph_;
};

}  // namespace vz
