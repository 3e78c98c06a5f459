// CustomPageForm: the "Properties" page (device model, ink set, print mode,
// resolution, passes, dot style) and the "Page Size" page (media size, roll
// or sheet, standard sizes, orientation) of the printer settings. The settings
// dialog takes the two pages into its own page control and runs their show and
// take steps on the settings block; the form itself is never shown there.
#pragma once

#include <QWidget>
#include <functional>

#include "plugin/custom_page_model.h"
#include "plugin/driver_state.h"

class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace vz {

class MetricNumberBox;
class InkSetPicture;

class CustomPageForm final : public QWidget {
public:
    explicit CustomPageForm(QWidget* parent = nullptr);

    QTabWidget* pages() const { return pages_; }
    QWidget* propertiesPage() const { return properties_; }
    QWidget* pageSizePage() const { return pageSize_; }

    // The show step: the controls from `state`, which the form keeps a copy of
    // for its print-mode presets.
    void showSettings(const DriverState& state);
    // The take step: the controls into `state` (the device defaults when a
    // number cannot be read).
    void takeSettings(DriverState& state);

    // After the user changed what the take step carries; the settings dialog
    // takes it into the block at once.
    std::function<void()> onChanged;

private:
    QWidget* buildProperties();
    QWidget* buildPageSize();
    CustomPageFields fields() const;
    void showFields(const CustomPageFields& f);
    void showSettings();
    void updateSettings();  // take, then show ("Update")
    void changed();
    void preset(const char* mode);
    void standardSizeChosen(int row);
    void paintLengthBox();

    DriverState working_;
    bool updating_ = false;
    QTabWidget* pages_;
    QWidget* properties_;
    QWidget* pageSize_;
    QRadioButton* narrow_;
    QRadioButton* wide_;
    QComboBox* inkSet_;
    QSpinBox* inkSetNumber_;
    InkSetPicture* inkSetPicture_;
    QComboBox* dotStyle_;
    QSpinBox* passes_;
    QSpinBox* dpiX_;
    QSpinBox* dpiY_;
    MetricNumberBox* width_;
    MetricNumberBox* length_;
    QRadioButton* roll_;
    QRadioButton* sheet_;
    QListWidget* sizes_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
};

}  // namespace vz
