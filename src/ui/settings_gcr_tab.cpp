// The settings dialog's "GCR" page: the black generation presets and the ink
// substitution mode, with the graph of the black generation.
#include "ui/settings_gcr_tab.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "plugin/settings_gcr_page.h"
#include "ui/rgb_picture.h"

namespace vz {

namespace {

// Used both for the label's fixed size and for the graph the model draws, so the picture fits
// without scaling.
constexpr int kGcrGraphSize = 150;

}  // namespace

// Connects each choice to a call on the model followed by refresh(), which shows what the block
// then holds. That way a radio button ends up marked because the settings match it, not just
// because it was clicked. `updating` must outlive the page, as only a reference is kept.
SettingsGcrTab::SettingsGcrTab(SettingsDialogModel& model, bool& updating, const MoreInfoButton& moreInfo,
                               std::function<bool(QWidget* parent)> editBlackGeneration)
    : model_(model), updating_(updating), editBlackGeneration_(std::move(editBlackGeneration)) {
    QWidget* page = this;
    setObjectName("TabGcr");
    auto* layout = new QGridLayout(page);

    auto* presets = new QGroupBox("Gray Component Replacement", page);
    auto* presetLayout = new QVBoxLayout(presets);
    gcrPresets_ = new QButtonGroup(this);
    for (std::size_t i = 0; i < GcrPresets().size(); ++i) {
        auto* radio = new QRadioButton(text(GcrPresets()[i].caption), presets);
        radio->setObjectName("radioGcr" + text(GcrPresets()[i].caption));
        // The id is the preset's position in GcrPresets(). applyGcrPreset() receives it and
        // refresh() compares it with the recognised preset, so all three depend on the same order.
        gcrPresets_->addButton(radio, int(i));
        presetLayout->addWidget(radio);
    }
    auto* standard = new QPushButton("Default GCR", presets);
    standard->setObjectName("buttonDefaultGcr");
    presetLayout->addWidget(standard);
    // Tests the member because the parameter was moved from in the initialiser list. Without an
    // editor the button isn't created at all.
    if (editBlackGeneration_) {
        auto* custom = new QPushButton("Custom GCR", presets);
        custom->setObjectName("buttonCustomGcr");
        connect(custom, &QPushButton::clicked, this, [this] {
            // The model runs the editor through this callback, with the top-level window as its
            // parent. The page is refreshed whatever the editor returns.
            model_.editBlackGeneration([this] { return editBlackGeneration_(window()); });
            refresh();
        });
        presetLayout->addWidget(custom);
    }
    // The page offers no black generation test sheet of its own: the button is
    // shown disabled and only shows the page again.
    auto* testPrint = new QPushButton("Test Print", presets);
    testPrint->setObjectName("buttonGcrTestPrint");
    testPrint->setEnabled(false);
    presetLayout->addWidget(testPrint);
    presetLayout->addStretch();
    layout->addWidget(presets, 0, 0);
    connect(gcrPresets_, &QButtonGroup::idClicked, this, [this](int id) {
        if (updating_) return;
        model_.applyGcrPreset(id);
        refresh();
    });
    connect(standard, &QPushButton::clicked, this, [this] {
        // click() takes the same path as the user's click and so applies the preset through
        // idClicked, even if that button is already checked. setChecked() would only move the
        // mark, since it doesn't emit idClicked.
        gcrPresets_->button(kStandardGcrPreset)->click();
    });

    auto* graphBox = new QGroupBox("Black Generation", page);
    auto* graphLayout = new QVBoxLayout(graphBox);
    gcrGraph_ = new QLabel(graphBox);
    gcrGraph_->setObjectName("imageGcrGraph");
    gcrGraph_->setFixedSize(kGcrGraphSize, kGcrGraphSize);
    graphLayout->addWidget(gcrGraph_);
    gcrId_ = new QLabel(graphBox);
    gcrId_->setObjectName("labelGcrId");
    // Never shown on the page, yet refresh() keeps its text current, so it can be read by object
    // name.
    gcrId_->hide();
    graphLayout->addWidget(gcrId_);
    layout->addWidget(graphBox, 0, 1);

    auto* substitution = new QGroupBox("Ink Substitution Mode", page);
    auto* substitutionLayout = new QGridLayout(substitution);
    // These two radio buttons have no button group. They exclude each other because they share a
    // parent, so refresh() needs to check only one of them.
    underColourRemoval_ = new QRadioButton("Under Color Removal", substitution);
    underColourRemoval_->setObjectName("radioUnderColorRemoval");
    blackGeneration_ = new QRadioButton("Black Generation", substitution);
    blackGeneration_->setObjectName("radioBlackGeneration");
    auto* note = new QLabel("Note: Different profiles require a particular setting, which will be set when the "
                            "profile is selected.\n\nIf you alter this setting, you will get unexpected results.",
                            substitution);
    note->setObjectName("labelSubstitutionNote");
    note->setWordWrap(true);
    substitutionLayout->addWidget(underColourRemoval_, 0, 0);
    substitutionLayout->addWidget(blackGeneration_, 1, 0);
    substitutionLayout->addWidget(note, 0, 1, 2, 1);
    substitutionLayout->setColumnStretch(1, 1);
    layout->addWidget(substitution, 1, 0, 1, 2);
    connect(underColourRemoval_, &QRadioButton::clicked, this, [this] {
        if (updating_) return;
        model_.setInkSubstitutionMode(0);
        refresh();
    });
    connect(blackGeneration_, &QRadioButton::clicked, this, [this] {
        if (updating_) return;
        model_.setInkSubstitutionMode(1);
        refresh();
    });

    auto* info = new QHBoxLayout;
    info->addStretch();
    info->addWidget(moreInfo(page, "UCR Settings", "buttonInfoGcr"));
    layout->addLayout(info, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
}

// Reads the black generation once and derives the id text, the preset, the mode and the tool tip
// from that copy. Mode 1 marks "Black Generation"; any other value marks "Under Color Removal".
void SettingsGcrTab::refresh() {
    Updating guard(updating_);
    const BlackGenerationSettings bg = model_.state().blackGeneration();
    gcrId_->setText(QString::fromStdString(GcrIdText(bg)));
    const std::optional<int> preset = RecognisedGcrPreset(bg);
    // Settings that match no preset must leave every button unmarked, which an exclusive group
    // wouldn't allow. With preset 2 recognised, only the button with id 2 gets checked; with none,
    // the test is false for all of them.
    gcrPresets_->setExclusive(false);
    for (QAbstractButton* b : gcrPresets_->buttons()) b->setChecked(preset && gcrPresets_->id(b) == *preset);
    gcrPresets_->setExclusive(true);
    (bg.mode == 1 ? blackGeneration_ : underColourRemoval_)->setChecked(true);
    gcrGraph_->setPixmap(QPixmap::fromImage(toQImage(model_.gcrGraph(kGcrGraphSize, kGcrGraphSize))));
    gcrGraph_->setToolTip(QString::fromStdString(GcrGraphHint(bg)));
}

}  // namespace vz
