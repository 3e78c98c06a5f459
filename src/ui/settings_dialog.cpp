// The printer settings dialog's pages and their bindings to the model.
#include "ui/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "ui/custom_page_form.h"
#include "ui/help_popup.h"
#include "ui/help_topics.h"
#include "ui/settings_dither_tab.h"
#include "ui/settings_gcr_tab.h"
#include "ui/settings_page_support.h"

namespace vz {

namespace {

constexpr int kProfilePictureSize = 150;  // the gamut picture and the tone graph

}  // namespace

// Copies pixel by pixel, so the result shares no memory with the bitmap and callers may pass the
// raw view of a temporary. pixelAt() keeps the bitmap's row layout out of this function. A bitmap
// without pixels skips the loops and gives a null image.
QImage bitmapImage(const VzBitmap& bitmap) {
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
    for (int32_t y = 0; y < bitmap.height; ++y)
        for (int32_t x = 0; x < bitmap.width; ++x) {
            const PixelColour p = pixelAt(bitmap, x, y);
            image.setPixel(x, y, qRgb(p.red, p.green, p.blue));
        }
    return image;
}

// Builds the pages, then the buttons, then fills everything from the model. showSettings() touches
// widgets of all the pages, so it cannot run before the last page is built. The model and the
// shell are kept by reference and must outlive the dialog.
SettingsDialog::SettingsDialog(SettingsDialogModel& model, Shell& shell, SettingsDialogTools tools, QWidget* parent)
    : QDialog(parent), model_(model), shell_(shell), tools_(std::move(tools)) {
    // The printouts get two callbacks: one brings the dialog's controls into the model, the other
    // shows the model's state again. The widgets they read do not exist yet, which is fine because
    // the callbacks run later, when a printout is asked for.
    printouts_ = std::make_unique<SettingsPrintouts>(
        model_, shell_, tools_.chooseFile, this, [this] { model_.take(controls()); }, [this] { showSettings(); });
    setObjectName("fsettings");
    setWindowTitle("Printer Settings - Vezezu DO driver");
    pages_ = new QTabWidget(this);
    pages_->setObjectName("pages");
    // General has to stay the first tab, since the warning icon is set on tab 0 by number.
    pages_->addTab(buildGeneralPage(), "General");
    pages_->addTab(buildOutputPage(), "Output");
    pages_->addTab(buildProfilesPage(), "Profiles");
    // Wraps the member moreInfo(), so the tabs built as separate classes can make the same help
    // buttons without knowing this dialog.
    const MoreInfoButton info = [this](QWidget* parent, const char* topic, const char* name) {
        return moreInfo(parent, topic, name);
    };
    dither_ = new SettingsDitherTab(model_, updating_, info);
    gcr_ = new SettingsGcrTab(model_, updating_, info, tools_.editBlackGeneration);
    pages_->addTab(dither_, "Dither");
    pages_->addTab(gcr_, "GCR");
    // The custom page form's pages follow; its changes go into the block at once.
    customForm_ = new CustomPageForm(this);
    // The form itself is not shown; it lends its two pages to the tab widget. As a child of the
    // dialog it lives on to answer for them in takeSettings() and showSettings().
    customForm_->hide();
    pages_->addTab(customForm_->pageSizePage(), "Page Size");
    pages_->addTab(customForm_->propertiesPage(), "Properties");
    // A changed page setting can alter the result of the profile check, so the check is repeated.
    // The rest of the dialog is left alone here.
    customForm_->onChanged = [this] {
        customForm_->takeSettings(model_.state());
        refreshProfileCheck();
    };

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("buttonOk");
    ok->setDefault(true);
    auto* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("buttonCancel");
    auto* help = buttons->addButton("Help", QDialogButtonBox::HelpRole);
    help->setObjectName("buttonHelp");
    auto* reset = buttons->addButton("Reset Default", QDialogButtonBox::ResetRole);
    reset->setObjectName("buttonResetDefault");
    // The buttons are connected one by one and not through the box's accepted() signal, so the
    // roles merely decide where they stand. OK goes through okClicked(), where the model can
    // refuse to close.
    connect(ok, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        const std::string page = model_.manualPage();
        // The page may carry an anchor, which is no part of the file name: "manual.html#gcr" is
        // looked up as "manual.html". Without a '#', find() gives npos and substr() keeps the
        // whole text. The browser gets the page with its anchor.
        const std::string file = page.substr(0, page.find('#'));
        std::error_code ec;
        std::string problem;
        // The overload with an error code does not throw; a path that cannot be examined counts as
        // missing and leads to the message.
        if (!std::filesystem::is_regular_file(file, ec))
            problem = "The user manual is missing: " + file;
        else if (!shell_.openDocument(page))
            problem = "The user manual cannot be opened: no web browser could be started (xdg-open).\r" + file;
        if (!problem.empty()) model_.ui().messageBox(problem, "Help", MessageButtons::Ok, MessageIcon::Warning);
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        // The widgets are filled again only if the model reports that it did reset.
        if (model_.resetDefaults()) showSettings();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(buttons);
    // A fixed size that holds every page with this desktop's fonts.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // showSettings() does not touch the preset list, so it is filled separately, with nothing
    // selected.
    refreshPresets("");
    showSettings();
    // Every page as large as the largest, so the window keeps its size from page to page.
    QSize largest;
    // expandedTo() takes the larger value in each direction: pages of 400 x 300 and 350 x 420 give
    // 400 x 420. This runs after showSettings(), so the size hints already count the texts shown.
    for (int i = 0; i < pages_->count(); ++i) largest = largest.expandedTo(pages_->widget(i)->sizeHint());
    for (int i = 0; i < pages_->count(); ++i) pages_->widget(i)->setMinimumSize(largest);
}

// Defined here, where SettingsPrintouts is a complete type, as the unique pointer to it needs for
// deleting it.
SettingsDialog::~SettingsDialog() = default;

QWidget* SettingsDialog::pageSizePage() const { return customForm_->pageSizePage(); }

QPushButton* SettingsDialog::moreInfo(QWidget* parent, const char* topic, const char* name) {
    auto* button = new QPushButton("More Info...", parent);
    button->setObjectName(name);
    // The topic is copied into a string that the handler owns, so it does not depend on how long
    // the caller's characters live. The help file is looked up at the click, not when the button
    // is made.
    const std::string t = topic;
    connect(button, &QPushButton::clicked, this, [this, button, t] {
        ShowHelpPopup(button, t, settingsHelpFile(model_.dataFolder(), model_.hostFolder()), model_.ui(), shell_);
    });
    return button;
}

// ---- General ------------------------------------------------------------

QWidget* SettingsDialog::buildGeneralPage() {
    // The page starts without a parent; addTab() in the constructor takes it over, and the other
    // two build methods rely on the same.
    auto* page = new QWidget;
    page->setObjectName("TabGeneral");
    auto* layout = new QVBoxLayout(page);

    auto* printer = new QGroupBox("Printer", page);
    auto* printerLayout = new QGridLayout(printer);
    printerName_ = new QLabel(text(SettingsDialogModel::kPrinterName), printer);
    printerName_->setObjectName("labelPrinterName");
    QFont bold = printerName_->font();
    bold.setBold(true);
    printerName_->setFont(bold);
    description_ = new QLabel(printer);
    description_->setObjectName("labelDescription");
    printerLayout->addWidget(printerName_, 0, 0);
    printerLayout->addWidget(moreInfo(printer, "Printer Info", "buttonInfoPrinter"), 0, 1);
    printerLayout->addWidget(description_, 1, 0);
    layout->addWidget(printer);

    auto* profileRow = new QHBoxLayout;
    profileRow->addWidget(new QLabel("Profile:", page));
    profile_ = new QLineEdit(page);
    profile_->setObjectName("editProfile");
    profileRow->addWidget(profile_, 1);
    layout->addLayout(profileRow);

    auto* presets = new QGroupBox("Presets", page);
    auto* presetLayout = new QGridLayout(presets);
    presets_ = new QComboBox(presets);
    presets_->setObjectName("comboPresets");
    presets_->setMinimumContentsLength(18);
    auto* store = new QPushButton("Store Current Settings", presets);
    store->setObjectName("buttonStorePreset");
    auto* remove = new QPushButton("Remove", presets);
    remove->setObjectName("buttonRemovePreset");
    remove->setToolTip("Remove Current Settings from list.");
    presetLayout->addWidget(presets_, 0, 0, 1, 2);
    presetLayout->addWidget(store, 1, 0);
    presetLayout->addWidget(remove, 1, 1);
    layout->addWidget(presets);
    // activated() comes from the user's choice and not from setCurrentIndex(), so refreshPresets()
    // does not load a preset by itself. It also comes when the present entry is chosen again,
    // which loads that preset anew.
    connect(presets_, &QComboBox::activated, this, [this](int index) {
        if (updating_ || index < 0) return;
        // The name is taken out first because refreshPresets() clears the list that holds it, then
        // uses the copy to select the entry again.
        const std::string name = presets_->itemText(index).toStdString();
        model_.choosePreset(name);
        showSettings();
        refreshPresets(name);
    });
    connect(store, &QPushButton::clicked, this, [this] {
        const std::string selected = presets_->currentIndex() >= 0 ? presets_->currentText().toStdString() : "";
        // storePreset() returns the name the settings were stored under, which is then selected.
        // An empty result leaves the list and its selection as they are.
        if (std::optional<std::string> name = model_.storePreset(selected, controls())) refreshPresets(*name);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // With nothing selected there is no preset to remove.
        if (presets_->currentIndex() < 0) return;
        if (model_.removePreset(presets_->currentText().toStdString())) refreshPresets("");
    });

    auto* mode = new QGroupBox("Print Mode", page);
    auto* modeLayout = new QHBoxLayout(mode);
    const char* captions[4] = {"Custom Mode", "Draft Mode", "Normal Mode", "Hi-Res Mode"};
    const char* names[4] = {"radioCustom", "radioDraft", "radioNormal", "radioHiRes"};
    // The index does double duty: it is the place in the captions and names and also the PrintMode
    // value. The order of the arrays has to match the enum, and refreshProfileCheck() finds the
    // button by the same number.
    for (int i = 0; i < 4; ++i) {
        modes_[i] = new QRadioButton(captions[i], mode);
        modes_[i]->setObjectName(names[i]);
        modes_[i]->setToolTip("Set appropriate settings for preset mode.");
        if (i) modeLayout->addWidget(modes_[i]);
        const auto printMode = PrintMode(i);
        // clicked() and not toggled(), because refreshProfileCheck() ticks these buttons from
        // code. With toggled(), showing a mode would apply it and overwrite the settings.
        connect(modes_[i], &QRadioButton::clicked, this, [this, printMode] {
            if (updating_) return;
            model_.applyPrintMode(printMode);
            showSettings();
        });
    }
    // The custom button is not laid out or shown, but it belongs to the same exclusive group.
    // Ticking it takes the mark off the three visible ones, which exclusive radio buttons do not
    // allow directly.
    modes_[0]->hide();
    modeLayout->addStretch();
    modeLayout->addWidget(moreInfo(mode, "Printer mode", "buttonInfoMode"));
    layout->addWidget(mode);

    auto* check = new QGroupBox("Profile Check", page);
    auto* checkLayout = new QGridLayout(check);
    for (int i = 0; i < 3; ++i) {
        checkLines_[i] = new QLabel(check);
        checkLines_[i]->setObjectName(QString("labelCheck%1").arg(i + 1));
        checkLayout->addWidget(checkLines_[i], i, 1);
    }
    warning_ = new QLabel(check);
    warning_->setObjectName("imageWarning");
    warning_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    checkLayout->addWidget(warning_, 0, 0, 3, 1, Qt::AlignTop);
    problem_ = new QLabel(check);
    problem_->setObjectName("labelProblem");
    problem_->setWordWrap(true);
    checkLayout->addWidget(problem_, 3, 0, 1, 2);
    checkLayout->setColumnStretch(1, 1);
    // The dialog's record of a problem, which OK asks about.
    errorCheck_ = new QCheckBox(check);
    errorCheck_->setObjectName("checkError");
    errorCheck_->hide();
    // Keeps the warning sign and the tab's icon in step with the hidden box whenever its state
    // changes.
    connect(errorCheck_, &QCheckBox::toggled, this, [this](bool on) {
        warning_->setVisible(on);
        pages_->setTabIcon(0, on ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
    });
    layout->addWidget(check);
    layout->addStretch();
    return page;
}

// Fills the list from the model and selects the given name. The guard marks updating_ for the
// length of the rebuild, so handlers that test it do not take these changes for the user's.
void SettingsDialog::refreshPresets(const std::string& select) {
    Updating guard(updating_);
    presets_->clear();
    for (const std::string& name : model_.presetNames()) presets_->addItem(QString::fromStdString(name));
    // Index -1 selects nothing. findText() also returns -1 for a name that is not in the list, so
    // an unknown preset ends the same way as an empty one.
    presets_->setCurrentIndex(select.empty() ? -1 : presets_->findText(QString::fromStdString(select)));
}

// Asks the model for a new check and shows its lines, the problem and the print mode that fits.
// Needs the General page and its tab to exist.
void SettingsDialog::refreshProfileCheck() {
    Updating guard(updating_);
    const ProfileCheck check = model_.profileCheck();
    checkLines_[0]->setText(QString::fromStdString(check.profileLine));
    checkLines_[1]->setText(QString::fromStdString(check.currentLine));
    checkLines_[2]->setText(QString::fromStdString(check.inkSetLine));
    problem_->setText(QString::fromStdString(check.problemText));
    warning_->setToolTip(QString::fromStdString(check.problemText));
    // Set here directly as well, because toggled() comes only when the box changes. On the first
    // run without a problem the box stays unticked, no signal is sent, and the warning would
    // otherwise remain visible.
    warning_->setVisible(check.problem);
    errorCheck_->setChecked(check.problem);
    pages_->setTabIcon(0, check.problem ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
    modes_[0]->setChecked(true);
    // The mode's number picks the button. For 0 the hidden custom button keeps the mark, and none
    // of Draft, Normal and Hi-Res appears chosen.
    modes_[int(model_.checkedMode())]->setChecked(true);
}

// ---- Output -------------------------------------------------------------

QWidget* SettingsDialog::buildOutputPage() {
    auto* page = new QWidget;
    page->setObjectName("TabOutput");
    auto* layout = new QVBoxLayout(page);

    auto* file = new QGroupBox("Output File", page);
    auto* fileLayout = new QGridLayout(file);
    ripToFile_ = new QCheckBox("Rip to file", file);
    ripToFile_->setObjectName("checkRipToFile");
    outputFile_ = new QLineEdit(file);
    outputFile_->setObjectName("editOutputFile");
    browse_ = new QPushButton("...", file);
    browse_->setObjectName("buttonBrowseOutput");
    browse_->setToolTip("Choose the print file");
    fileLayout->addWidget(ripToFile_, 0, 0);
    fileLayout->addWidget(moreInfo(file, "RIP to File", "buttonInfoRipToFile"), 0, 2);
    fileLayout->addWidget(outputFile_, 1, 0, 1, 2);
    fileLayout->addWidget(browse_, 1, 2);
    fileLayout->setColumnStretch(1, 1);
    layout->addWidget(file);
    // The name field and its browse button follow the tick. The text is kept when the tick goes,
    // and controls() reports both separately.
    connect(ripToFile_, &QCheckBox::toggled, this, [this](bool on) {
        outputFile_->setEnabled(on);
        browse_->setEnabled(on);
    });
    connect(browse_, &QPushButton::clicked, this, [this] {
        // The chooser opens at the file already in the field, or in the model's rip folder if the
        // field is empty.
        QString start = outputFile_->text();
        if (start.isEmpty()) start = QString::fromStdString(model_.ripFolder());
        QFileDialog chooser(this, "Rip to file", start, "Print Files (*.prn);;All files (*)");
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets one: "job" becomes "job.prn".
        chooser.setDefaultSuffix("prn");
        // The chosen name goes into the field and not into the model, which learns of it through
        // controls(). Cancelling leaves the field unchanged.
        if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
            outputFile_->setText(chooser.selectedFiles().front());
    });

    auto* queue = new QGroupBox("Use the following Print Queue", page);
    auto* queueLayout = new QGridLayout(queue);
    queues_ = new QListWidget(queue);
    queues_->setObjectName("listQueues");
    queues_->setMinimumHeight(90);
    queueLayout->addWidget(queues_, 0, 0, 1, 3);
    auto* activate = new QPushButton("Activate Print Queue", queue);
    activate->setObjectName("buttonActivateQueue");
    auto* properties = new QPushButton("Edit Print Queue Printer Properties", queue);
    properties->setObjectName("buttonQueueProperties");
    auto* add = new QPushButton("Add", queue);
    add->setObjectName("buttonAddQueue");
    add->setToolTip("How to install a CUPS print queue");
    queueLayout->addWidget(activate, 1, 0);
    queueLayout->addWidget(add, 1, 1);
    queueLayout->addWidget(moreInfo(queue, "Printer Que", "buttonInfoQueue"), 1, 2);
    queueLayout->addWidget(properties, 2, 0, 1, 2);
    layout->addWidget(queue);
    // This signal also comes when refreshQueues() clears and refills the list. Without the test on
    // updating_, clearing would write row -1 over the queue stored in the model.
    connect(queues_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!updating_) model_.state().setPrinterIndex(row);
    });
    connect(activate, &QPushButton::clicked, this,
            [this] { model_.openQueuePage(queues_->currentRow(), false, shell_); });
    connect(properties, &QPushButton::clicked, this,
            [this] { model_.openQueuePage(queues_->currentRow(), true, shell_); });
    connect(add, &QPushButton::clicked, this, [this] {
        const std::optional<int32_t> added = model_.addQueue(shell_);
        // The list has to be rebuilt before the new row can be selected, as the row does not exist
        // until then. The selection is made after the guard in refreshQueues() has ended, so the
        // handler above stores the new queue in the model.
        refreshQueues();
        if (added) queues_->setCurrentRow(*added);
    });

    auto* more = new QHBoxLayout;
    auto* send = new QPushButton("Send File", page);
    send->setObjectName("buttonSendFile");
    connect(send, &QPushButton::clicked, this, [this] { sendFile(); });
    more->addWidget(send);
    auto* testPage = new QPushButton("Test Page", page);
    testPage->setObjectName("buttonTestPage");
    connect(testPage, &QPushButton::clicked, this, [this] { printouts_->testPage(); });
    more->addWidget(testPage);
    // An empty tool means the caller offers no path editor, and the button is left out instead of
    // being shown without effect.
    if (tools_.editPaths) {
        auto* paths = new QPushButton("Set Paths...", page);
        paths->setObjectName("buttonSetPaths");
        connect(paths, &QPushButton::clicked, this, [this] {
            tools_.editPaths(this);
            // The paths can affect more than this page, so the whole dialog is read from the model
            // again.
            showSettings();
        });
        more->addWidget(paths);
    }
    more->addStretch();
    layout->addLayout(more);
    layout->addStretch();
    return page;
}

// Rebuilds the list from the model's queue names and selects the stored one, without writing
// anything back.
void SettingsDialog::refreshQueues() {
    Updating guard(updating_);
    queues_->clear();
    for (const std::string& name : model_.queueNames()) queues_->addItem(QString::fromStdString(name));
    const int32_t index = model_.state().printerIndex();
    // The stored index may not fit the present list. With 3 queues an index of 5 or -1 selects
    // nothing, while 0 to 2 select their row.
    queues_->setCurrentRow(index >= 0 && index < queues_->count() ? index : -1);
}

// Serves the button on the Output page and the entry in the Advanced menu. The dialog starts from
// the output file in the model, and a cancelled choice gives an empty name and sends nothing.
void SettingsDialog::sendFile() {
    QString start = QString::fromStdString(model_.state().outputFile());
    const QString file = QFileDialog::getOpenFileName(this, "Spool PrintJob", start,
                                                      "Print File (*.prn *.plt);;All Files (*)");
    if (!file.isEmpty()) model_.sendFile(file.toStdString());
}

// ---- Profiles -----------------------------------------------------------

QWidget* SettingsDialog::buildProfilesPage() {
    auto* page = new QWidget;
    page->setObjectName("TabProfiles");
    auto* layout = new QGridLayout(page);

    auto* gamutBox = new QGroupBox("Color Gamut", page);
    auto* gamutLayout = new QVBoxLayout(gamutBox);
    gamut_ = new QLabel(gamutBox);
    gamut_->setObjectName("imageGamut");
    gamut_->setFixedSize(kProfilePictureSize, kProfilePictureSize);
    gamutLayout->addWidget(gamut_);
    auto* toneBox = new QGroupBox("Tone Reproduction", page);
    auto* toneLayout = new QVBoxLayout(toneBox);
    tone_ = new QLabel(toneBox);
    tone_->setObjectName("imageTone");
    tone_->setFixedSize(kProfilePictureSize, kProfilePictureSize);
    toneLayout->addWidget(tone_);
    layout->addWidget(gamutBox, 0, 0);
    layout->addWidget(toneBox, 0, 1);

    auto* detailsBox = new QGroupBox("Profile Details", page);
    auto* detailsLayout = new QVBoxLayout(detailsBox);
    details_ = new QPlainTextEdit(detailsBox);
    details_->setObjectName("memoDetails");
    details_->setReadOnly(true);
    details_->setTabStopDistance(60);
    // the twelve description lines without a scroll bar
    details_->setFixedHeight(details_->fontMetrics().lineSpacing() * 12 + 2 * details_->frameWidth() +
                             int(2 * details_->document()->documentMargin()) + 4);
    detailsLayout->addWidget(details_);
    layout->addWidget(detailsBox, 1, 0, 1, 2);

    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel("Profile:", page));
    profileChoices_ = new QComboBox(page);
    profileChoices_->setObjectName("comboProfiles");
    // The width comes from the 24 characters set below and not from the longest entry, so a long
    // profile name cannot widen the pages of this fixed-size dialog.
    profileChoices_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    profileChoices_->setMinimumContentsLength(24);
    choice->addWidget(profileChoices_, 1);
    layout->addLayout(choice, 2, 0, 1, 2);
    connect(profileChoices_, &QComboBox::activated, this, [this](int index) {
        if (updating_ || index < 0) return;
        // The entry's text is shortened for reading; its data holds the full file string, and that
        // is what the model gets. A new profile touches several pages, hence the complete refresh.
        model_.chooseProfile(profileChoices_->itemData(index).toString().toStdString());
        showSettings();
    });

    auto* buttons = new QHBoxLayout;
    // Like the path editor, this button appears only if the caller supplied the tool.
    if (tools_.selectProfile) {
        auto* select = new QPushButton("Select Profile", page);
        select->setObjectName("buttonSelectProfile");
        connect(select, &QPushButton::clicked, this, [this] {
            // An empty result means that no profile was chosen, and the model keeps its own. The
            // display is refreshed in both cases.
            if (std::optional<std::string> chosen = tools_.selectProfile(this)) model_.chooseProfile(*chosen);
            showSettings();
        });
        buttons->addWidget(select);
    }
    auto* closest = new QPushButton("Find Closest..", page);
    closest->setObjectName("buttonFindClosest");
    connect(closest, &QPushButton::clicked, this, [this] {
        model_.findClosestProfile();
        showSettings();
    });
    buttons->addWidget(closest);
    auto* printProfile = new QPushButton("Print Profile", page);
    printProfile->setObjectName("buttonPrintProfile");
    connect(printProfile, &QPushButton::clicked, this, [this] { printouts_->profileSheet(); });
    buttons->addWidget(printProfile);

    auto* advanced = new QToolButton(page);
    advanced->setObjectName("buttonAdvanced");
    advanced->setText("Advanced");
    advanced->setPopupMode(QToolButton::InstantPopup);
    // setMenu() does not hand over ownership, so the menu is made a child of the button and is
    // deleted with it.
    auto* menu = new QMenu(advanced);
    menu->setObjectName("menuAdvanced");
    useDefaultProfile_ = menu->addAction("Use Default Profile");
    useDefaultProfile_->setObjectName("actionUseDefaultProfile");
    useDefaultProfile_->setCheckable(true);
    // showSettings() triggers this handler too when it changes the tick, but then it writes back
    // the value just read from the model, so no test on updating_ is needed. The same holds for
    // the two "Disable" entries further down.
    connect(useDefaultProfile_, &QAction::toggled, this,
            [this](bool on) { model_.switches().useDefaultSeparation = on; });
    // Adds a menu entry that runs one SettingsPrintouts method without arguments. The method is
    // passed as a member pointer, and get() is needed to call it because unique_ptr has no ->*
    // operator.
    auto item = [this](QMenu* in, const char* caption, const char* name, void (SettingsPrintouts::*printout)()) {
        QAction* action = in->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, printout] { (printouts_.get()->*printout)(); });
    };
    // The patch sheets differ by their grid alone, so this variant captures the grid and calls one
    // method, where the helper above would need a method for each size.
    auto patches = [this](QMenu* in, const char* caption, const char* name, PatchGrid grid) {
        QAction* action = in->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, grid] { printouts_->colourPatches(grid); });
    };
    item(menu, "Custom Profile (Part 1.)", "actionCustomProfilePartOne", &SettingsPrintouts::customProfilePartOne);
    item(menu, "Custom Profile (Part 2.)", "actionCustomProfilePartTwo", &SettingsPrintouts::customProfilePartTwo);
    item(menu, "Print Swatches", "actionPrintSwatches", &SettingsPrintouts::swatches);
    patches(menu, "Color Patches (5x5x5)", "actionColorPatches5", PatchGrid::Levels5);
    patches(menu, "Color Patches (6x6x6)", "actionColorPatches6", PatchGrid::Levels6);
    QMenu* combinations = menu->addMenu("Primary Combinations");
    combinations->setObjectName("menuPrimaryCombinations");
    const std::pair<const char*, PrimaryInks> inks[] = {
        {"CMYK", PrimaryInks::Cmyk}, {"CMYKOrGr", PrimaryInks::CmykOrGr}, {"CMYKOrGrRdBl", PrimaryInks::CmykOrGrRdBl}};
    for (const auto& [caption, set] : inks) {
        QAction* action = combinations->addAction(caption);
        // The caption also completes the object name, so "CMYK" gives "actionCombinationsCMYK".
        // Changing a caption changes the name the action is found by.
        action->setObjectName(QString("actionCombinations") + caption);
        connect(action, &QAction::triggered, this, [this, set] { printouts_->primaryCombinations(set); });
    }
    QMenu* testPrint = menu->addMenu("Test Print");
    testPrint->setObjectName("menuTestPrint");
    item(testPrint, "Linear Curve Test", "actionLinearCurveTest", &SettingsPrintouts::linearCurveTest);
    item(testPrint, "Single Ramp", "actionSingleRamp", &SettingsPrintouts::singleRamp);
    patches(testPrint, "Color Patches", "actionColorPatches", PatchGrid::Levels4);
    QMenu* system = menu->addMenu("System");
    system->setObjectName("menuSystem");
    item(system, "Calc Ink Mixture", "actionCalcInkMixture", &SettingsPrintouts::inkMixture);
    disableGma_ = system->addAction("Disable GMA");
    disableGma_->setObjectName("actionDisableGma");
    disableGma_->setCheckable(true);
    connect(disableGma_, &QAction::toggled, this, [this](bool on) { model_.switches().disableGma = on; });
    disableLutCache_ = system->addAction("Disable Cached LUT");
    disableLutCache_->setObjectName("actionDisableLutCache");
    disableLutCache_->setCheckable(true);
    connect(disableLutCache_, &QAction::toggled, this, [this](bool on) { model_.switches().disableLutCache = on; });
    QAction* writeGma = system->addAction("Write GMA to Profile");
    writeGma->setObjectName("actionWriteGma");
    connect(writeGma, &QAction::triggered, this, [this] { model_.writeGmaToProfile(); });
    item(system, "Print Saved Patches", "actionPrintSavedPatches", &SettingsPrintouts::savedPatches);
    QAction* editGma = system->addAction("Edit GMA Window");
    editGma->setObjectName("actionEditGma");
    connect(editGma, &QAction::triggered, this, [this] {
        model_.editGma();
        // The GCR tab is read again after the editor, while the other pages keep what they show.
        gcr_->refresh();
    });
    QAction* debugMode = system->addAction("Set DebugPrintMode");
    debugMode->setObjectName("actionDebugPrintMode");
    connect(debugMode, &QAction::triggered, this, [this] { model_.setDebugPrintMode(); });
    QAction* flush = system->addAction("Flush Cache");
    flush->setObjectName("actionFlushCache");
    connect(flush, &QAction::triggered, this, [this] { model_.flushCache(); });
    QAction* send = system->addAction("Send File");
    send->setObjectName("actionSendFile");
    connect(send, &QAction::triggered, this, [this] { sendFile(); });
    advanced->setMenu(menu);
    buttons->addWidget(advanced);
    buttons->addStretch();
    buttons->addWidget(moreInfo(page, "Profiles", "buttonInfoProfiles"));
    layout->addLayout(buttons, 3, 0, 1, 2);

    auto* info = new QLabel("You can print out a Profile Sheet to suit your ink/media and send it to Varnel Corp. "
                            "Ltd to create it for you.",
                            page);
    info->setObjectName("labelProfileInfo");
    info->setWordWrap(true);
    layout->addWidget(info, 4, 0, 1, 2);
    layout->setRowStretch(5, 1);
    return page;
}

// Lists the model's profile files and selects the one in use. The guard keeps the refill from
// passing for a choice by the user.
void SettingsDialog::refreshProfileChoices() {
    Updating guard(updating_);
    profileChoices_->clear();
    const std::string current = model_.state().profileName();
    // An entry shows the bare name and carries the file string as data: "media/glossy.icm" appears
    // as "glossy". Files of the same name with different extensions look alike but stay distinct
    // in their data.
    for (const std::string& file : model_.profileFiles())
        profileChoices_->addItem(QString::fromStdString(std::filesystem::path(file).stem().string()),
                                 QString::fromStdString(file));
    // The search goes by the data, not by the visible text, so it compares complete file strings.
    // A profile that is not in the list gives -1 and leaves the box without a selection.
    profileChoices_->setCurrentIndex(profileChoices_->findData(QString::fromStdString(current)));
}

void SettingsDialog::refreshProfilesPage() {
    // The model draws its pictures on the background it is given. Taking the colours from the
    // palette makes them blend in with the desktop's colour scheme, light or dark.
    const PixelColour face = pixelColour(details_->palette().color(QPalette::Base));
    // The picture is a temporary that lasts to the end of this statement, which is enough because
    // bitmapImage() copies the pixels.
    gamut_->setPixmap(QPixmap::fromImage(bitmapImage(model_.gamutPicture(face).raw())));
    QStringList lines;
    for (const std::string& line : model_.descriptionLines()) lines << QString::fromStdString(line);
    details_->setPlainText(lines.join('\n'));
    const PixelColour button = pixelColour(palette().color(QPalette::Button));
    tone_->setPixmap(QPixmap::fromImage(bitmapImage(model_.toneGraph(button).raw())));
    refreshProfileChoices();
}

// ---- the whole dialog ---------------------------------------------------

void SettingsDialog::showSettings() {
    // Carries the model's state into the widgets, and follows actions that may change several
    // pages at once. Text in the profile and output fields that the model has not yet taken
    // through controls() is replaced by the model's values.
    Updating guard(updating_);
    description_->setText(QString::fromStdString(model_.description()));
    profile_->setText(QString::fromStdString(model_.state().profileName()));
    refreshQueues();
    const std::string output = model_.state().outputFile();
    // The state has no separate flag for this: an empty output file name means that the job goes
    // to the queue, and any other name ticks the box.
    ripToFile_->setChecked(!output.empty());
    outputFile_->setText(QString::fromStdString(output));
    // Set by hand because setChecked() sends toggled() only on a change. If the box was unticked
    // and stays so, as on the first display, the handler does not run and both widgets would
    // remain enabled.
    outputFile_->setEnabled(!output.empty());
    browse_->setEnabled(!output.empty());
    useDefaultProfile_->setChecked(model_.switches().useDefaultSeparation);
    disableGma_->setChecked(model_.switches().disableGma);
    disableLutCache_->setChecked(model_.switches().disableLutCache);
    dither_->refresh();
    gcr_->refresh();
    customForm_->showSettings(model_.state());
    refreshProfilesPage();
    refreshProfileCheck();
}

// Collects the values that are handed to the model together on OK, on storing a preset and before
// a printout. The order in the braces has to match the fields of DialogControls. The queue row is
// -1 when none is selected, and the page form is not included, as takeSettings() writes it to the
// state.
DialogControls SettingsDialog::controls() const {
    return {profile_->text().toStdString(), queues_->currentRow(), ripToFile_->isChecked(),
            outputFile_->text().toStdString()};
}

void SettingsDialog::okClicked() {
    customForm_->takeSettings(model_.state());  // a length typed and not yet left
    // The page form's values are in the state by now, so the model judges the complete settings.
    // If it returns false the dialog stays open with its contents, and the user can correct them.
    if (model_.accept(controls())) accept();
}

}  // namespace vz
