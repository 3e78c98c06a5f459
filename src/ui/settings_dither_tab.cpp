// The settings dialog's "Dither" page: the halftoning method, noise and screen
// angles, with the sample halftoned as the printer would.
#include "ui/settings_dither_tab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "plugin/settings_dither_page.h"

namespace vz {

namespace {

// Size of the sample in pixels. The preview label is fixed at twice this, 264 by 176, to match the
// factor 2 that refresh() passes to scaled().
constexpr int kSampleWidth = 132, kSampleHeight = 88;  // shown twice as large

// FastTransformation repeats pixels instead of blending them, so at factor 2 each halftone dot
// becomes a hard 2 by 2 block. Smooth scaling would turn the dots into grey and hide the pattern.
QPixmap scaled(const QImage& image, int factor) {
    return QPixmap::fromImage(image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

}  // namespace

// Builds the controls and connects them, but fills in no settings: they show the block only once
// refresh() has run. Handlers that change a setting write it to the model's state and then call
// refresh(), which reads everything back, so the page keeps no second copy of the settings.
// `updating` is held by reference and must outlive the page.
SettingsDitherTab::SettingsDitherTab(SettingsDialogModel& model, bool& updating, const MoreInfoButton& moreInfo)
    : model_(model), updating_(updating), sample_(DitherSample(kSampleWidth, kSampleHeight)) {
    QWidget* page = this;
    setObjectName("TabDither");
    auto* layout = new QGridLayout(page);

    auto* method = new QGroupBox("Halftoning Method", page);
    auto* methodLayout = new QVBoxLayout(method);
    methods_ = new QButtonGroup(this);
    for (const HalftoneMethod& m : HalftoneMethods()) {
        auto* radio = new QRadioButton(text(m.caption).trimmed(), method);
        radio->setObjectName(QString("radioMethod%1").arg(m.number));
        // The button's id is the method number itself. The click handler passes it straight to
        // setScreenMode(), and refresh() finds the button again by the block's mode.
        methods_->addButton(radio, m.number);
        methodLayout->addWidget(radio);
        // Placed directly under method 3, the label acts as a heading for the methods that come
        // after it in the list.
        if (m.number == 3) {
            auto* screens = new QLabel("Plugin Screens (*.dmx)", method);
            screens->setObjectName("labelPluginScreens");
            methodLayout->addWidget(screens);
        }
    }
    methodLayout->addStretch();
    connect(methods_, &QButtonGroup::idClicked, this, [this](int id) {
        if (updating_) return;
        model_.state().setScreenMode(id);
        refresh();
    });
    layout->addWidget(method, 0, 0);

    auto* previewBox = new QGroupBox("Preview", page);
    auto* previewLayout = new QGridLayout(previewBox);
    ditherPreview_ = new QLabel(previewBox);
    ditherPreview_->setObjectName("imageDitherPreview");
    ditherPreview_->setFixedSize(kSampleWidth * 2, kSampleHeight * 2);
    previewLayout->addWidget(ditherPreview_, 0, 0, 1, 2);
    singleChannel_ = new QCheckBox("Show Single Channel Only.", previewBox);
    singleChannel_->setObjectName("checkSingleChannel");
    previewLayout->addWidget(singleChannel_, 1, 0, 1, 2);
    auto* solid = new QPushButton("Solid", previewBox);
    solid->setObjectName("buttonSolid");
    auto* gradient = new QPushButton("Gradient", previewBox);
    gradient->setObjectName("buttonGradient");
    previewLayout->addWidget(solid, 2, 0);
    previewLayout->addWidget(gradient, 2, 1);
    layout->addWidget(previewBox, 0, 1);
    // The check box and the two sample buttons affect the preview only. They change nothing in the
    // block, so they need no test of `updating_`.
    connect(singleChannel_, &QCheckBox::toggled, this, [this] { refresh(); });
    connect(solid, &QPushButton::clicked, this, [this] {
        const QColor colour = QColorDialog::getColor(Qt::gray, this, "Solid");
        // Cancelling the colour dialog returns an invalid colour; the sample then stays as it was.
        if (!colour.isValid()) return;
        sample_ = SolidSample(kSampleWidth, kSampleHeight, pixelColour(colour));
        refresh();
    });
    connect(gradient, &QPushButton::clicked, this, [this] {
        sample_ = GradientSample(kSampleWidth, kSampleHeight);
        refresh();
    });

    auto* about = new QVBoxLayout;
    methodName_ = new QLabel(page);
    methodName_->setObjectName("labelMethodName");
    QFont bold = methodName_->font();
    bold.setBold(true);
    methodName_->setFont(bold);
    methodDescription_ = new QLabel(page);
    methodDescription_->setObjectName("labelMethodDescription");
    methodDescription_->setWordWrap(true);
    about->addWidget(methodName_);
    about->addWidget(methodDescription_);
    layout->addLayout(about, 1, 0, 1, 2);

    auto* noiseRow = new QHBoxLayout;
    noiseRow->addWidget(new QLabel("Noise:", page), 0, Qt::AlignTop);
    noise_ = new QSpinBox(page);
    noise_->setObjectName("spinNoise");
    noise_->setRange(0, kMaxNoise);
    noise_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    noiseRow->addWidget(noise_, 0, Qt::AlignTop);
    noiseDescription_ = new QLabel(text(kNoiseDescription), page);
    noiseDescription_->setObjectName("labelNoiseDescription");
    noiseDescription_->setWordWrap(true);
    noiseRow->addWidget(noiseDescription_, 1);
    noiseRow->addStretch();
    layout->addLayout(noiseRow, 2, 0, 1, 2);
    // Unlike a button group's idClicked, valueChanged also fires when refresh() calls setValue().
    // Without the test of `updating_`, showing the block would write to it and start another
    // refresh.
    connect(noise_, &QSpinBox::valueChanged, this, [this](int value) {
        if (updating_) return;
        model_.state().setNoiseLevel(value);
        refresh();
    });

    anglePanel_ = new QGroupBox("Screen Angles", page);
    anglePanel_->setObjectName("panelAngles");
    auto* angleLayout = new QGridLayout(anglePanel_);
    channels_ = new QListWidget(anglePanel_);
    channels_->setObjectName("listChannels");
    for (std::string_view channel : kScreenChannels) channels_->addItem(text(channel));
    // Four rows plus the frame at top and bottom; further channels scroll. The height is taken
    // from row 0, so the list must be filled first.
    channels_->setFixedHeight(channels_->sizeHintForRow(0) * 4 + 2 * channels_->frameWidth());
    angle_ = new QDoubleSpinBox(anglePanel_);
    angle_->setObjectName("spinAngle");
    // The box limits and rounds what it shows, to 0 to 90 with two decimals. A stored angle of
    // 22.567 appears as 22.57, but the block keeps its own value until the user edits it, because
    // refreshAngle() sets the box under the guard.
    angle_->setRange(0, 90);
    angle_->setSingleStep(0.05);
    angle_->setDecimals(2);
    auto* defaults = new QPushButton("Default (45,15,75,90)", anglePanel_);
    defaults->setObjectName("buttonDefaultAngles");
    auto* reset = new QPushButton("Reset Angles", anglePanel_);
    reset->setObjectName("buttonResetAngles");
    angleLayout->addWidget(channels_, 0, 0, 3, 1);
    angleLayout->addWidget(angle_, 0, 1);
    angleLayout->addWidget(defaults, 1, 1);
    angleLayout->addWidget(reset, 2, 1);
    layout->addWidget(anglePanel_, 3, 0, 1, 2);
    // The page keeps its size whichever of the method's controls show.
    for (QWidget* w : {static_cast<QWidget*>(anglePanel_), static_cast<QWidget*>(noiseDescription_)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    connect(channels_, &QListWidget::currentRowChanged, this, [this] { refreshAngle(); });
    connect(angle_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        const int channel = channels_->currentRow();
        // The current row is -1 while no channel is selected, which must not reach the array as an
        // index.
        if (updating_ || channel < 0) return;
        std::array<double, 8> angles = model_.state().screenAngles();
        // The row doubles as the index into the eight angles, so the list must keep the channels
        // in the order of the angles and hold no more than eight. The whole set is read, changed
        // in one place and written back, leaving the other seven as they were.
        angles[std::size_t(channel)] = value;
        model_.state().setScreenAngles(angles);
        refresh();
    });
    connect(defaults, &QPushButton::clicked, this, [this] {
        model_.state().setScreenAngles(kDefaultScreenAngles);
        refresh();
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        model_.state().setScreenAngles({});
        refresh();
    });

    auto* info = new QHBoxLayout;
    info->addStretch();
    info->addWidget(moreInfo(page, "Dither", "buttonInfoDither"));
    layout->addLayout(info, 4, 0, 1, 2);
    // The empty row 5 takes the spare height, so the rows above stay together at the top.
    layout->setRowStretch(5, 1);
}

// Shows the selected channel's angle, or disables the box when no row is selected. It runs alone
// when the selection moves and also inside refresh(), which sets the noise afterwards and relies
// on the flag still being set then.
void SettingsDitherTab::refreshAngle() {
    Updating guard(updating_);
    const int channel = channels_->currentRow();
    angle_->setEnabled(channel >= 0);
    if (channel >= 0) angle_->setValue(model_.state().screenAngles()[std::size_t(channel)]);
}

void SettingsDitherTab::refresh() {
    Updating guard(updating_);
    const int32_t mode = model_.state().screenMode();
    if (const std::optional<HalftoneMethod> method = FindHalftoneMethod(mode)) {
        // The button exists as long as FindHalftoneMethod() accepts only numbers listed in
        // HalftoneMethods(), from which the constructor made the buttons.
        methods_->button(mode)->setChecked(true);
        methodName_->setText(text(method->name));
        methodDescription_->setText(text(method->description));
    } else if (QAbstractButton* checked = methods_->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for a
        // moment. A mode with no known method then leaves no radio button marked.
        methods_->setExclusive(false);
        checked->setChecked(false);
        methods_->setExclusive(true);
    }
    // Mode 0 shows the noise description and hides the angles; any other mode, such as 3, does the
    // reverse.
    noiseDescription_->setVisible(mode == 0);
    anglePanel_->setVisible(mode != 0);
    refreshAngle();
    noise_->setValue(model_.state().noiseLevel());
    ditherPreview_->setPixmap(scaled(bitmapImage(model_.ditherPreview(sample_.raw(), singleChannel_->isChecked()).raw()), 2));
}


}  // namespace vz
