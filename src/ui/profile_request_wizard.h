// ProfileRequestWizard, the "Profile Maker Wizard": six pages that collect who
// asks for a profile and for which printer, ink and media, a summary on the
// last page, and OK only when the business name and e-mail are given.
#pragma once

#include <QDialog>
#include <array>
#include <filesystem>

#include "profiles/profile_request.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vz {

class ProfileRequestWizard final : public QDialog {
public:
    // `rememberFile`: where the lists and contact texts are remembered.
    ProfileRequestWizard(const ProfileRequestRecord& record, std::filesystem::path rememberFile,
                         QWidget* owner = nullptr);

    QTabWidget* pages() const { return pages_; }
    void next();
    void back();
    // The working record as the last summary took it from the controls.
    const ProfileRequestRecord& working() const { return working_; }
    // OK: remembers the lists and contact texts and closes with OK.
    void okClicked();

private:
    void pageShown(int page);
    void summarise();
    void setResolution(RequestResolution resolution);
    RememberedRequestValues remembered() const;

    std::filesystem::path rememberFile_;
    ProfileRequestRecord working_;
    QTabWidget* pages_;
    QPushButton* back_;
    QPushButton* next_;
    QPushButton* ok_;
    QPlainTextEdit* summary_;
    std::array<QLineEdit*, 8> contact_{};
    QComboBox* printerModel_;
    QLabel* printerType_;
    QLabel* resolution_;
    std::array<QRadioButton*, 4> resolutionButtons_{};
    QComboBox* inkType_;
    QLineEdit* inkSet_;
    QComboBox* inkMaker_;
    QLineEdit* inkBrand_;
    QLineEdit* inkCode_;
    QComboBox* mediaType_;
    QComboBox* mediaMaker_;
    QComboBox* mediaDescription_;
    QLineEdit* mediaBrand_;
    QLineEdit* mediaCode_;
};

// Shows the wizard for `record`: true when the user confirmed with OK, the
// record then holding what was entered; else the record is unchanged.
bool RunProfileWizard(ProfileRequestRecord& record, QWidget* owner,
                      const std::filesystem::path& rememberFile = ProfileWizardFile());

}  // namespace vz
