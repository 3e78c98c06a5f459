// QtPrintStatusWindow, the "Printer Status..." window shown while a job is open:
// it paints what the PrintStatusModel holds and turns Pause and Abort into the
// model's flags, which the job reads.
#pragma once

#include <QWidget>
#include <array>

#include "platform/shell.h"
#include "platform/spooler.h"
#include "platform/user_interaction.h"
#include "plugin/status_window.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace vz {

class RgbPicture;
class RunningAnimation;

class QtPrintStatusWindow final : public QWidget, public PrintStatusWindow {
public:
    static constexpr int kHeightWithDetails = 530;
    static constexpr int kHeightWithoutDetails = 131;

    QtPrintStatusWindow(PrintStatusModel& model, UserInteraction& ui, Spooler& spooler, Shell& shell,
                     QWidget* owner = nullptr);
    ~QtPrintStatusWindow() override;

    void showRefresh() override;
    void showPreview() override;

    // The buttons' actions, as a click runs them.
    void askAbort();
    void openQueue();
    void setDetails(bool down);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showSeparation();
    void pump();

    PrintStatusModel& model_;
    UserInteraction& ui_;
    Spooler& spooler_;
    Shell& shell_;

    QLabel* stage_;
    RunningAnimation* animation_;
    QPushButton* pause_;
    QPushButton* abort_;
    QToolButton* details_;
    QLabel* error_;
    QProgressBar* bar_;
    QStatusBar* statusBar_;
    QLabel* statusPanel_;
    QTabWidget* pages_;

    QLabel *jobName_, *pageNo_, *elapsed_, *remaining_, *totalTime_, *sent_, *totalSize_;
    QLabel *res_, *jobSize_, *scanline_, *throughput_, *speed_;
    QProgressBar* jobGauge_;
    QPushButton* queue_;
    RgbPicture* preview_;
    QProgressBar* previewGauge_;
    RgbPicture* separation_;
    std::array<QRadioButton*, 8> planeButtons_{};  // in plane order
    QCheckBox* grayscale_;
    QLabel* separationLabel_;
    std::array<QProgressBar*, 8> gauges_{};  // in plane order
    std::array<QLabel*, 8> coverage_{};
    RgbPicture* graph_;
    QCheckBox* includePaper_;
};

}  // namespace vz
