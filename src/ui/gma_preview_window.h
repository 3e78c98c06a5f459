// The soft-proof window ("Soft Proof Virtual Printout Window V1.0"): the job's
// picture as the printer will reproduce it, the profile's prepared adjustments,
// the global sliders, the hue shifts of single hues, the gamut at the picked
// colour's hue, ".gma" files, the thumbnail print, monitor setup. The GMA
// editor, the GMA windows and their list, the colour graph, the sample wizard
// and the black generation editor are reached through hooks; a control whose
// hook is empty is hidden.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "gma/display_profile.h"
#include "gma/gma_preview_model.h"
#include "platform/bitmap.h"
#include "platform/shell.h"
#include "plugin/gma_tools.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class QStatusBar;

namespace vz {

class PaintBox;

struct GmaPreviewHooks {
    // "Advanced": the GMA editor on the engine's working record, after the warning.
    std::function<void(QWidget* parent, GmaPreviewSession& session)> editor;
    // "List": the GMA window list, created on first use.
    std::function<void(QWidget* parent)> windowList;
    // "Add", "Original", "Add All": a GMA window with this soft-proof render, a
    // copy of the record and a title; `editable` false for "Original".
    std::function<void(QWidget* parent, const Bitmap& render, const GmaRecord& record, const std::string& title,
                       bool editable)>
        addWindow;
    std::function<int()> windowCount;    // the GMA windows there are
    std::function<void()> clearWindows;  // "Add All" answered Yes to "Clear current Windows first?"
    std::function<void()> cascadeWindows;
    // The graph button: the colour graph of the working record at this node.
    std::function<void(QWidget* parent, int node)> graph;
    // After every redraw: the colour graph, when it is open, follows the node.
    std::function<void(int node)> graphNode;
    // "Samples": the sample print wizard over the GMA windows.
    std::function<void(QWidget* parent)> samples;
    // "UCR / GCR": the black generation editor on the engine's settings; true
    // when it changed them.
    std::function<bool(QWidget* parent)> blackGeneration;
};

class GmaPreviewWindow final : public QDialog {
public:
    GmaPreviewWindow(GmaPreviewSession& session, GmaPreviewHooks hooks, Shell& shell,
                     std::vector<DisplayProfileSource*> displayProfiles, QWidget* parent);

    // Initialisation with a record: the working record and the reset copy.
    void initialise(const GmaRecord& record);
    // A press on a GMA window: initialisation with its record, "Add" disabled.
    void initialiseFromWindow(const GmaRecord& record);
    bool addEnabled() const;

    // The commands as the controls run them (tests call them directly).
    void selectColour(PaletteColour colour);
    void clickPicture(int x, int y);
    void choosePreset(int item);  // item 1.. of the preset list
    void quickSelect(int32_t intent);
    void nudge(int slider, bool more);
    void resetGlobal(int slider);
    void moveHueShift(int delta);
    void resetHueShift();
    void add();
    void addOriginal();
    void addAll();
    void thumbnailPrint();
    void saveGma(const std::filesystem::path& file);
    void openGma(const std::filesystem::path& file);
    void makeDefault();
    void advanced();
    void calibration();
    void showPage(int page);  // 0 "Image", 1 "DavevEZUZ", 2 "Options"; -1 "Hide"

    const ColourSelection& selection() const { return selection_; }
    const GmaRecord& resetCopy() const { return resetCopy_; }

private:
    void loadSliders();
    void statusRefresh();
    void repaintAll();
    void afterLoad(const std::string& desc);
    void fillPresets();
    QImage renderedProof() const;
    void paintPicture(QPainter& p, QSize size);
    void paintGrid(QPainter& p, QSize size, bool reproduction);
    void paintStrip(QPainter& p, QSize size, bool mapped);
    void paintGradient(QPainter& p, QSize size);
    void paintGamut(QPainter& p, QSize size);
    void clickGrid(QPoint at, QSize size);
    void clickStrip(QPoint at, QSize size);
    std::string profileFileName() const;

    GmaPreviewSession& session_;
    ColourEngine& engine_;
    GmaPreviewHooks hooks_;
    Shell& shell_;
    std::vector<DisplayProfileSource*> displayProfiles_;
    GmaRecord resetCopy_;
    PaletteColour selected_{255, 255, 255};
    ColourSelection selection_;
    std::vector<ProfilePreset> presets_;
    bool loading_ = false;

    QComboBox* presetList_ = nullptr;
    QPushButton* quick_[4] = {};
    QPushButton* addButton_ = nullptr;
    QPushButton* pageButtons_[3] = {};
    QPushButton* optionsColour_ = nullptr;
    QSlider* globals_[kGlobalSliders] = {};
    QLabel* globalLabels_[kGlobalSliders] = {};
    QSlider* nudge_ = nullptr;
    QLabel* nudgeLabel_ = nullptr;
    QSlider* hueShift_ = nullptr;
    QLabel* hueShiftLabel_ = nullptr;
    QSlider* darkness_ = nullptr;
    QLabel* darknessLabel_ = nullptr;
    QSlider* patches_ = nullptr;
    QLabel* nodeName_ = nullptr;
    QLabel* description_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QStatusBar* status_ = nullptr;
    QLabel* statusPanels_[3] = {};
    PaintBox* picture_ = nullptr;
    std::vector<PaintBox*> boxes_;
};

}  // namespace vz
