// GmaWindowList, the "GMA Window List" window: the GMA windows side by side in
// its panel, tiled or cascaded, saved to and read from a GMA window file, and
// handed to the sample print wizard. The preview window owns it.
#pragma once

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "colour/colour_engine.h"
#include "platform/user_interaction.h"
#include "ui/gma_window.h"

class QAction;
class QLabel;

namespace vz {

// What the list asks of the preview window that owns it.
struct GmaWindowListHooks {
    std::function<void(const GmaRecord&)> selectRecord;  // a window's record becomes the preview's, "Add" disabled
    std::function<void()> raisePreview;                  // "Edit Current", and a window's "Edit"
    std::function<void()> addAllPresets;                 // "Add all Presets"
    std::function<void()> printSamples;                  // "Print Samples"
};

class GmaWindowList final : public QMainWindow {
public:
    // The file dialogs start in `fileFolder`.
    GmaWindowList(ColourEngine& engine, UserInteraction& ui, std::filesystem::path fileFolder, GmaWindowListHooks hooks,
                  QWidget* parent = nullptr);
    ~GmaWindowList() override;

    // The soft proof rendered with `record` (mapping on, or off for the original),
    // the working record left as it was.
    QImage renderWith(const GmaRecord& record, bool mapping);
    // Appends a window, places it at the cascade offset and shows it.
    GmaWindow* addWindow(const GmaRecord& record, const std::string& title, const QImage& picture, bool small);
    const std::vector<GmaWindow*>& windows() const { return windows_; }
    // The records of the windows not closed, in list order.
    std::vector<GmaRecord> visibleRecords() const;
    int cascadeOffset() const { return cascadeOffset_; }

    // The commands.
    void closeAllWindows();  // asks first
    void destroyAllWindows();  // without asking; the cascade offset starts again at 0
    void saveWindows(const std::filesystem::path& file);
    void readWindows(const std::filesystem::path& file);
    void tile();
    void cascade();
    void switchViews(bool small);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void countRefresh();
    std::vector<GmaWindow*> visibleWindows() const;
    std::string profileFileName() const;

    ColourEngine& engine_;
    UserInteraction& ui_;
    std::filesystem::path fileFolder_;
    GmaWindowListHooks hooks_;
    std::vector<GmaWindow*> windows_;
    int cascadeOffset_ = 0;

    QWidget* panel_;
    QAction* openTool_;
    QAction* saveTool_;
    QLabel* items_;
    QLabel* lastClicked_;
};

}  // namespace vz
