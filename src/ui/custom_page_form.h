// CustomPageForm: the "Properties" page (device model, ink set, print mode,
// resolution, passes, dot style) and the "Page Size" page (media size, roll
// or sheet, standard sizes, orientation) of the printer settings. The settings
// dialog can take the two pages into its own page control and call the show
// and take steps; on its own the form is a dialog with OK and Cancel.
#pragma once

#include <QDialog>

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

class CustomPageForm final : public QDialog {
public:
    // Works on a copy of `state` until takeSettings.
    explicit CustomPageForm(const DriverState& state, QWidget* parent = nullptr);

    QTabWidget* pages() const { return pages_; }
    QWidget* propertiesPage() const { return properties_; }
    QWidget* pageSizePage() const { return pageSize_; }

    // The controls from the form's copy of the settings, and back.
    void showSettings();
    void takeSettings();
    const DriverState& settings() const { return working_; }

private:
    QWidget* buildProperties();
    QWidget* buildPageSize();
    CustomPageFields fields() const;
    void showFields(const CustomPageFields& f);
    void updateSettings();  // take, then show ("Update")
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

// The form on its own: true when closed with OK, `state` then holds its fields.
bool runCustomPageForm(QWidget* parent, DriverState& state);

}  // namespace vz
