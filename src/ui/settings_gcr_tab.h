// The "GCR" page of the printer settings dialog.
#pragma once

#include <QWidget>
#include <functional>

#include "plugin/settings_dialog_model.h"
#include "ui/settings_page_support.h"

class QButtonGroup;
class QLabel;
class QRadioButton;

namespace vz {

class SettingsGcrTab final : public QWidget {
public:
    // `updating` is the dialog's flag; without `editBlackGeneration` (the black
    // generation editor) the page has no "Custom GCR" button.
    SettingsGcrTab(SettingsDialogModel& model, bool& updating, const MoreInfoButton& moreInfo,
                   std::function<bool(QWidget* parent)> editBlackGeneration);
    // "RefreshGcrPage": the preset and mode the block holds, and the graph.
    void refresh();

private:
    SettingsDialogModel& model_;
    bool& updating_;
    std::function<bool(QWidget* parent)> editBlackGeneration_;
    QButtonGroup* gcrPresets_ = nullptr;
    QRadioButton* underColourRemoval_ = nullptr;
    QRadioButton* blackGeneration_ = nullptr;
    QLabel* gcrId_ = nullptr;
    QLabel* gcrGraph_ = nullptr;
};

}  // namespace vz
