// Layout and behaviour of the spool window.
#include "ui/spool_file_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/rgb_picture.h"

namespace vz {

// Only builds the window and connects it to the sender; the transfer waits for the first
// showEvent(). The sender is held by reference and must outlive the window, whose destructor still
// writes to it.
SpoolFileWindow::SpoolFileWindow(SpoolFileSender& sender, std::string file, int32_t printerIndex, QWidget* owner)
    : QDialog(owner), sender_(sender), file_(std::move(file)), printerIndex_(printerIndex) {
    setObjectName("fspoolfile");
    setWindowTitle("Spooling Print File");
    setModal(true);

    queue_ = new QLabel("Generic / Textonly on lpt1", this);
    queue_->setObjectName("labelQueue");
    QFont bold = queue_->font();
    bold.setBold(true);
    queue_->setFont(bold);
    fileName_ = new QLabel(this);
    fileName_->setObjectName("labelFilename");
    size_ = new QLabel(this);
    size_->setObjectName("labelFilesize");
    sent_ = new QLabel(this);
    sent_->setObjectName("labelDatasent");
    bar_ = new QProgressBar(this);
    bar_->setObjectName("ProgressBar1");
    // The range matches the view's percent, which showView() passes on unscaled.
    bar_->setRange(0, 100);
    bar_->setValue(0);
    animation_ = new RunningAnimation(this);
    animation_->setObjectName("Animate1");
    error_ = new QLabel(this);
    error_->setObjectName("imageError");
    error_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    error_->setToolTip("Crop area is larger than print meadia.");
    error_->setVisible(false);
    pause_ = new QPushButton("Pause", this);
    pause_->setObjectName("dpause");
    pause_->setCheckable(true);
    abort_ = new QPushButton("Abort", this);
    abort_->setObjectName("dabort");
    // Hidden until the sender's view asks for it through abortVisible.
    abort_->setVisible(false);
    // Push buttons in a QDialog are auto-default, so Enter could press one; turning this off for
    // both keeps a stray Enter from pausing or aborting the transfer.
    abort_->setAutoDefault(false);
    pause_->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(new QLabel("Filename", this), 0, 0);
    grid->addWidget(fileName_, 0, 1);
    grid->addWidget(new QLabel("File size", this), 1, 0);
    grid->addWidget(size_, 1, 1);
    grid->addWidget(new QLabel("Data sent", this), 2, 0);
    grid->addWidget(sent_, 2, 1);
    grid->setColumnStretch(1, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(animation_);
    top->addWidget(queue_, 1);
    top->addWidget(error_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pause_);
    buttons->addWidget(abort_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(pause_, &QPushButton::toggled, this, [this](bool down) { sender_.setPaused(down); });
    connect(abort_, &QPushButton::clicked, this, [this] { sender_.requestAbort(); });
    // The callback captures this window, so it must not stay in the sender after the window is
    // gone.
    sender_.changed = [this] { showView(); };
}

// Drops the callback set in the constructor; a later change in the sender would otherwise call
// into a destroyed window.
SpoolFileWindow::~SpoolFileWindow() { sender_.changed = nullptr; }

// Copies the sender's whole view into the widgets on each change, so no widget depends on which
// part changed.
void SpoolFileWindow::showView() {
    const SpoolFileView& v = sender_.view();
    // An empty queue name leaves the label's current text, at first the one from the constructor.
    if (!v.queueName.empty()) queue_->setText(QString::fromStdString(v.queueName));
    fileName_->setText(QString::fromStdString(v.fileName));
    size_->setText(QString::fromStdString(v.sizeText));
    sent_->setText(QString::fromStdString(v.sentText));
    bar_->setValue(v.percent);
    animation_->setRunning(v.animationRunning);
    error_->setVisible(v.errorVisible);
    abort_->setVisible(v.abortVisible);
    // Abort answered Yes releases Pause
    if (!sender_.paused() && pause_->isChecked()) pause_->setChecked(false);
}

void SpoolFileWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can be shown more than once; clearing the tag before the timer is set lets only the
    // first show start a transfer.
    if (tag_ == 2) {
        tag_ = 0;
        // start once the window is painted and the modal loop runs
        QTimer::singleShot(0, this, [this] { transfer(); });
    }
}

void SpoolFileWindow::transfer() {
    // Handles events still pending, such as the first paint, before the transfer takes over this
    // call.
    QCoreApplication::processEvents();
    // run() returns only when the transfer has ended, and its result decides both result() and the
    // dialog code.
    result_ = sender_.run(file_, printerIndex_);
    abort_->setVisible(false);
    // If Pause is still down, this emits toggled and so also takes the pause off the sender.
    pause_->setChecked(false);
    // done() is called directly because reject() is overridden here and never closes the window.
    done(result_ ? QDialog::Accepted : QDialog::Rejected);
}

// The window closes itself when the transfer ends; before that a close
// request (Escape, the title bar) is the Abort question.
void SpoolFileWindow::reject() {
    if (sender_.running()) sender_.requestAbort();
}

void SpoolFileWindow::closeEvent(QCloseEvent* event) {
    // The event is refused whether or not a transfer runs, so the title bar alone cannot close the
    // window; without a transfer no question is asked either.
    event->ignore();
    if (sender_.running()) sender_.requestAbort();
}

}  // namespace vz
