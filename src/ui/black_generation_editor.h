// BlackGenerationEditor, the modal "Black Generation Options" window: presets,
// the four curve values and the ink limit of the colour engine's black
// generation, with a live plot of what a pure black channel prints with.
#pragma once

#include <QDialog>
#include <array>

#include "plugin/black_generation_editor_model.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace vz {

class BlackGenerationPlot;

class BlackGenerationEditor final : public QDialog {
public:
    // Edits the engine's settings in place; Cancel and the close box put back
    // what they were when the editor opened.
    BlackGenerationEditor(ColourEngine& engine, QWidget* parent = nullptr);
    ~BlackGenerationEditor() override;

    const BlackGenerationEditorModel& model() const { return model_; }

    void reject() override;

private:
    void fill();
    void edited();
    void chosen(int index);

    BlackGenerationEditorModel model_;
    bool loading_ = false;
    QComboBox* preset_;
    QPushButton* reset_;
    // Begin, transition end, smoothing, effect.
    std::array<QDoubleSpinBox*, 4> curve_;
    QDoubleSpinBox* inkCoverage_;
    BlackGenerationPlot* plot_;
    QLabel* status_;
};

// The editor on the engine's settings: true when closed with "Accept".
bool runBlackGenerationEditor(QWidget* parent, ColourEngine& engine);

}  // namespace vz
