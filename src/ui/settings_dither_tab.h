// The "Dither" page of the printer settings dialog.
#pragma once

#include <QWidget>

#include "platform/bitmap.h"
#include "plugin/settings_dialog_model.h"
#include "ui/settings_page_support.h"

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QSpinBox;

namespace vz {

class SettingsDitherTab final : public QWidget {
public:
    // `updating` is the dialog's flag: while it is set the controls change nothing.
    SettingsDitherTab(SettingsDialogModel& model, bool& updating, const MoreInfoButton& moreInfo);
    // "RefreshDitherPage": the block's method, noise and angles, and the preview.
    void refresh();

private:
    void refreshAngle();

    SettingsDialogModel& model_;
    bool& updating_;
    Bitmap sample_;
    QButtonGroup* methods_ = nullptr;
    QLabel* methodName_ = nullptr;
    QLabel* methodDescription_ = nullptr;
    QLabel* noiseDescription_ = nullptr;
    QSpinBox* noise_ = nullptr;
    QGroupBox* anglePanel_ = nullptr;
    QListWidget* channels_ = nullptr;
    QDoubleSpinBox* angle_ = nullptr;
    QCheckBox* singleChannel_ = nullptr;
    QLabel* ditherPreview_ = nullptr;
};

}  // namespace vz
