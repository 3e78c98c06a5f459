// GmaEditorWindow, the modal "Gamut Mapping Editor V1.0": edits the colour
// engine's working gamut-mapping record in place, with plots of the per-hue
// parameters and of the lightness-chroma plane at one hue, hue bars, a soft
// proof of a picture, the computed commands, INSPECT, and reading and writing
// the record and the printer gamut boundary in the profile. It has no OK or
// Cancel: every command acts at once.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "colour/colour_engine.h"
#include "gma/gma_editor_commands.h"
#include "platform/shell.h"
#include "platform/user_interaction.h"
#include "ui/gma_window_pictures.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;

namespace vz {

struct GmaEditorContext {
    ColourEngine& engine;
    UserInteraction& ui;
    Shell& shell;            // "Edit Current" opens the profile in the desktop's text editor
    std::string profilePath; // empty: "Click to Load Profile"
    // The hues of the printer's cyan, magenta, yellow and their pairs for "Hue";
    // without them they come from the loaded device table (none loaded: the
    // command says so and changes nothing).
    std::optional<InkPrimaryHues> inkPrimaries;
};

class GmaEditorWindow final : public QDialog {
public:
    explicit GmaEditorWindow(GmaEditorContext context, QWidget* parent = nullptr);

    GmaRecord& record() { return context_.engine.mapper().record; }
    // To refresh: the controls from the record, then both plots and the soft proof.
    void refresh();
    void loadControls();
    void paintHueCurves(const std::string& topLeft = {});
    void paintJcPlot();
    void paintHueBars();
    void paintSoftProof();
    void inspect();
    void probe(QColor colour);
    void setHue(int degrees);
    int selectedParam() const { return selectedParam_; }
    void selectParam(int k);

    // The commands that act on the profile or ask for input, by their captions.
    void readFromProfile();
    void writeToProfile();
    void applyPreset(GmaPreset preset);
    void readPreset(GmaPreset preset);
    void targetBands();   // "?"
    void spreads();       // "LS"
    void hueFromPrimaries();  // "Hue"
    void smooth(SmoothDirection direction);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus();
    void openProfile();
    void setProfilePath(const std::string& path);
    void hueCurveMouse(QMouseEvent* event, int kind);
    void jcPlotPress(QMouseEvent* event);
    void jcPlotMove(QMouseEvent* event);
    void fillJcPlane(bool mapped, bool onlyWhite);
    void gamutClip(double& j, double& a, double& b) const;
    void lcTransform(double& j, double& c, double hue) const;
    std::optional<double> askNumber(const char* caption, const char* prompt, const char* initial);
    void showPicture(const QImage& picture);

    GmaEditorContext context_;
    QtTextPainter text_;
    int selectedParam_ = 0;
    int hovered_ = -1, selected_ = -1;
    bool dragging_ = false;
    bool loading_ = false;
    bool abort_ = false;
    int minAngle_ = -45;
    bool lastFillMapped_ = false;
    QImage picture_;

    QPushButton* profileLabel_;
    QLineEdit* desc_;
    QComboBox* intent_;
    QComboBox* method_;
    QComboBox* section_;
    QScrollBar* globals_[5];
    QLabel* globalLabels_[5];
    QRadioButton* params_[kEditedHueParams];
    ImageBox* hueCurves_;
    ImageBox* jcPlot_;
    ImageBox* upperBars_;
    ImageBox* lowerBars_;
    QScrollBar* hueBar_;
    QLabel* hueLabel_;
    QSpinBox* bars_;
    QCheckBox* lcMap_;
    QCheckBox* drawRgb_;
    QPushButton* showMapped_;
    QCheckBox* drawPreview_;
    QCheckBox* quickMap_;
    QCheckBox* gm_;
    QCheckBox* mon_;
    QCheckBox* fixedClick_;
    QCheckBox* lut_;
    QLabel* shape1_;
    QLabel* shape2_;
    QLabel* shape5_;
    QPushButton* shapeLut_;
    QColor lutColour_{255, 0, 0};
    QPlainTextEdit* memo_;
    QProgressBar* inkBars_[6];
    QLabel* inkLabels_[6];
    ImageBox* image_;
};

// Opens the editor modally on the engine's working record.
void runGmaEditor(QWidget* parent, const GmaEditorContext& context);

}  // namespace vz
