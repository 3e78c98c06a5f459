// SpoolFileWindow, the modal "Spooling Print File" window: once it is on screen it
// runs the transfer of a SpoolFileSender, shows its progress, forwards Pause
// and Abort, and closes itself when the transfer ends.
#pragma once

#include <QDialog>
#include <string>

#include "output/spool_file_sender.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vz {

class RunningAnimation;

class SpoolFileWindow final : public QDialog {
public:
    SpoolFileWindow(SpoolFileSender& sender, std::string file, int32_t printerIndex, QWidget* owner = nullptr);
    ~SpoolFileWindow() override;

    // True once a transfer went through (read after exec()).
    bool result() const { return result_; }

    // Closing while the transfer runs asks the Abort question instead.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void transfer();
    void showView();

    SpoolFileSender& sender_;
    std::string file_;
    int32_t printerIndex_;
    bool result_ = false;
    int tag_ = 2;  // 2: the transfer has not started yet

    QLabel* queue_;
    QLabel* fileName_;
    QLabel* size_;
    QLabel* sent_;
    QProgressBar* bar_;
    RunningAnimation* animation_;
    QLabel* error_;
    QPushButton* pause_;
    QPushButton* abort_;
};

}  // namespace vz
