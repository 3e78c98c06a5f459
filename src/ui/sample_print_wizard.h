// SamplePrintWizard, the modal "Print GMA Samples" wizard: one sheet of soft
// proof thumbnails, a tile per gamut-mapping variant, laid out on the page and
// printed through the host action callback in the L*a*b* encoding.
#pragma once

#include <QDialog>
#include <filesystem>
#include <string>
#include <vector>

#include "colour/colour_engine.h"
#include "gma/sample_print.h"
#include "platform/shell.h"
#include "platform/user_interaction.h"
#include "ui/gma_window_pictures.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace vz {

class MetricNumberBox;

struct SamplePrintRun {
    ColourEngine& engine;
    UserInteraction& ui;
    Shell& shell;
    HostActionCallback print;          // empty: the sheet only goes to the clipboard
    std::vector<GmaRecord> records;    // of the visible GMA windows, in list order
    std::string fileName;              // the GMA window file of this run
    int32_t toolPageWidth = 200000;    // micrometres
    std::filesystem::path chartFolder;  // the user's data folder, for the colour charts' lists
};

class SamplePrintWizard final : public QDialog {
public:
    SamplePrintWizard(SamplePrintRun run, QWidget* parent = nullptr);

    int page() const;
    void next();
    void back();
    const SampleLayout& layout() const { return layout_; }
    // "  Print": composes and prints the sheet, then closes with OK.
    void printSheet();
    // The header picture, stretched to 240 x 120.
    void setHeader(const QImage& picture);

private:
    void relayout(bool beep = true);
    void drawLayout();
    void showPage(int page);
    double tileMm() const;

    SamplePrintRun run_;
    SampleLayout layout_;
    QImage header_;
    QtTextPainter text_;

    QStackedWidget* pages_;
    QPushButton* backButton_;
    QPushButton* nextButton_;
    QRadioButton* small_;
    QRadioButton* medium_;
    QRadioButton* large_;
    MetricNumberBox* tileSize_;
    MetricNumberBox* gapSize_;
    MetricNumberBox* pageWidth_;
    MetricNumberBox* totalWidth_;
    MetricNumberBox* totalHeight_;
    QRadioButton* roll_;
    QRadioButton* letter_;
    QCheckBox* includeHeader_;
    ImageBox* headerBox_;
    ImageBox* layoutBox_;
    QLabel* arrangement_;
    QProgressBar* progress_;
    QLabel* progressLabel_;
};

// Runs the wizard; true when the samples were printed (closed with OK).
bool runSamplePrintWizard(QWidget* parent, SamplePrintRun run);

}  // namespace vz
