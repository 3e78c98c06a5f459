// The monitor setup window ("Monitor Calibration Tool"): the current monitor's
// primaries, gammas, white, flare and viewing field, the named monitors of
// "Monitors.ini", a gamma test, and the display's own ICC profile as an
// alternative to typing the primaries.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "gma/display_profile.h"
#include "gma/monitor_settings.h"
#include "platform/shell.h"
#include "platform/user_interaction.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSlider;
class QStatusBar;
class QWidget;

namespace vz {

class MonitorSetupDialog final : public QDialog {
public:
    // `engineChanged` runs after the record changed (the engine takes it, the
    // soft proof is mapped again and repainted); `profiles` are asked in order
    // for the display's profile.
    MonitorSetupDialog(MonitorRecord& current, const MonitorFile& file, UserInteraction& ui, Shell& shell,
                       std::function<void()> engineChanged, std::vector<DisplayProfileSource*> profiles,
                       QWidget* parent);

    // The commands, as the buttons run them.
    void preview();
    void apply();
    void cancel();
    void reset();
    void addCurrentToList();
    void editCurrentList();
    void selectMonitor(int item);
    // "Use Display Profile": the first profile a source gives, into the boxes
    // and previewed; false (with a message) when none gives a usable one.
    bool useDisplayProfile();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillFields();
    void readFields();
    void fillList();
    void gammaSliderMoved(int channel, int position);

    MonitorRecord& current_;
    MonitorRecord backup_;
    const MonitorFile& file_;
    UserInteraction& ui_;
    Shell& shell_;
    std::function<void()> engineChanged_;
    std::vector<DisplayProfileSource*> profiles_;
    std::vector<MonitorFile::Entry> entries_;

    std::vector<QLineEdit*> boxes_;
    QLineEdit* desc_ = nullptr;
    QLineEdit* palette_ = nullptr;
    QComboBox* paletteChoice_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* whiteSum_[3] = {};
    QSlider* fieldBrightness_ = nullptr;
    QSlider* flareRatio_ = nullptr;
    QSlider* gammaSliders_[3] = {};
    QLabel* gammaValues_[3] = {};
    QWidget* gammaPatches_[3] = {};
    QWidget* gammaTest_ = nullptr;
    QStatusBar* status_ = nullptr;
};

}  // namespace vz
