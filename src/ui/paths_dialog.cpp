/*
 * Builds the folder editor from the table FolderSettings::all() and moves text between its line
 * edits and a PathsModel. Index i means the same setting in that table, in the model's fields and
 * in both widget arrays, so the order must stay the same in all of them. Showing the window
 * refreshes the model and fills the line edits; OK copies the edits back and lets the model store
 * them, while Cancel leaves without copying anything.
 */
#include "ui/paths_dialog.h"

#include <algorithm>

#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/atomic_file.h"

namespace vz {

PathsDialog::PathsDialog(FolderSettings& folders, UserInteraction& ui, QWidget* parent)
    : QDialog(parent), model_(folders), ui_(ui) {
    setObjectName("fpaths");
    setWindowTitle("System Path Editor");
    auto* layout = new QVBoxLayout(this);
    QGroupBox* group = nullptr;
    QGridLayout* grid = nullptr;
    // One label column width for all three groups, so the fields line up.
    int labelWidth = 0;
    for (const FolderSetting& s : FolderSettings::all())
        labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(QString::fromUtf8(s.label.data(), int(s.label.size()))));
    // Settings of one group must stand next to each other in the table, because a new box starts
    // whenever the group name differs from that of the current box; an interleaved table would
    // give two boxes with the same title. The widget arrays have ten places, so the table may not
    // hold more.
    for (std::size_t i = 0; i < FolderSettings::all().size(); ++i) {
        const FolderSetting& s = FolderSettings::all()[i];
        const QString groupName = QString::fromUtf8(s.group.data(), int(s.group.size()));
        if (group == nullptr || group->title() != groupName) {
            group = new QGroupBox(groupName, this);
            grid = new QGridLayout(group);
            grid->setColumnStretch(1, 1);
            grid->setColumnMinimumWidth(0, labelWidth + 4);
            layout->addWidget(group);
        }
        const QString name = QString::fromUtf8(s.valueName.data(), int(s.valueName.size()));
        auto* field = new QLineEdit(group);
        field->setObjectName(name);
        field->setMinimumWidth(380);
        auto* browse = new QToolButton(group);
        browse->setObjectName(name + "Browse");
        browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        browse->setToolTip("Select Default Path");
        connect(browse, &QToolButton::clicked, this, [this, field] {
            const QString chosen = QFileDialog::getExistingDirectory(this, "Select Default Path", field->text());
            // Cancelling the chooser returns an empty string, which must not wipe the path already
            // in the field.
            if (!chosen.isEmpty()) field->setText(chosen);
        });
        // An empty QGridLayout already counts one row, so the first setting of a group lands in
        // row 1 and the next in row 2; the unused row 0 takes no height.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QString::fromUtf8(s.label.data(), int(s.label.size())), group), row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(browse, row, 2);
        fields_[i] = field;
        browse_[i] = browse;
    }
    auto* restore = new QPushButton("Default", this);
    restore->setObjectName("default");
    restore->setToolTip("Restore Factory Settings");
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("ok");
    ok->setToolTip("Update Paths");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel");
    cancel->setToolTip("Forget It");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(restore);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(restore, &QPushButton::clicked, this, [this] {
        model_.restoreDefaults();
        for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->setText(QString::fromStdString(model_.fields()[i]));
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        // The model gets typed text only through this copy, so it has to come before the model's
        // accept().
        takeFields();
        try {
            model_.accept(ui_);
        } catch (const FileError& e) {
            ui_.messageBox(std::string("Unable to store the folder settings.\r") + e.what(), "System Path Editor",
                           MessageButtons::Ok, MessageIcon::Warning);
        }
        // This is QDialog::accept(), reached after a reported FileError too, so OK closes the
        // window in either case.
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PathsDialog::showEvent(QShowEvent* event) {
    // The fields show the folders in force when the window comes up; later
    // activations (back from the folder chooser) keep what the user typed.
    model_.refresh();
    showFields();
    QDialog::showEvent(event);
}

void PathsDialog::showFields() {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const QString text = QString::fromStdString(model_.fields()[i]);
        fields_[i]->setText(text);
        fields_[i]->setToolTip(text);
    }
}

void PathsDialog::takeFields() {
    for (std::size_t i = 0; i < fields_.size(); ++i) model_.fields()[i] = fields_[i]->text().toStdString();
}

bool runPathsDialog(QWidget* parent, FolderSettings& folders, UserInteraction& ui) {
    PathsDialog dialog(folders, ui, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace vz
