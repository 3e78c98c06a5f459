// ColourChartWindow, the modal "Custom Color Charts" window: a chart of 20 x 16
// patches of one hue across the printer gamut, the hue chosen with a box, a
// list of standard colours or a hue bar; prints the chart through the host
// action callback and saves its colours as a spot colour list.
#pragma once

#include <QDialog>
#include <filesystem>

#include "colour/colour_engine.h"
#include "gma/sample_print.h"
#include "platform/user_interaction.h"
#include "ui/gma_window_pictures.h"

class QLabel;
class QListWidget;
class QSpinBox;

namespace vz {

class ColourChartWindow final : public QDialog {
public:
    ColourChartWindow(ColourEngine& engine, UserInteraction& ui, HostActionCallback print,
                      std::filesystem::path listFolder, QWidget* parent = nullptr);

    void setHue(int degrees);
    int hue() const;
    // "Print": name, print question, spot colour list question.
    void print();

private:
    void hueChanged();
    void drawChart();
    void drawHueBar();
    void dragHueBar(int x);
    std::string standardName() const;

    ColourEngine& engine_;
    UserInteraction& ui_;
    HostActionCallback printCallback_;
    std::filesystem::path listFolder_;
    QtTextPainter text_;
    bool dragging_ = false;

    QSpinBox* hueBox_;
    QListWidget* standardColours_;
    ImageBox* hueBar_;
    ImageBox* chart_;
    QLabel* status_;
};

// Opens the window modally (the wizard's "Color Charts").
void runColourChart(QWidget* parent, ColourEngine& engine, UserInteraction& ui, const HostActionCallback& print,
                    const std::filesystem::path& listFolder);

}  // namespace vz
