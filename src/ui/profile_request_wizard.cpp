// Layout and behaviour of the profile request wizard.
#include "ui/profile_request_wizard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/atomic_file.h"
#include "ui/qt_interaction.h"

namespace vz {

namespace {

// Collects a profile request over six tabbed pages and hands it back as a record. The constructor
// fills the fields from the given record and from values remembered in a file; each arrival at the
// last page makes summarise copy the widgets into working_ and decide whether OK is enabled. OK
// writes the lists and contact fields back to the file and accepts, and RunProfileWizard then
// copies working_ to the caller. Page changes by button or by tab end in pageShown, so the summary
// is rebuilt after any edit.
QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// An editable list starts with no entry chosen, so its field is blank until text is set or typed.
// A fixed list starts at its first entry, and an empty one stays without a choice.
QComboBox* makeList(QWidget* parent, const char* name, bool editable, const std::vector<std::string>& items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(editable);
    combo->setMinimumWidth(260);
    // Pressing Enter must not add half-typed text to the list; addTyped adds it once the request
    // is complete.
    if (editable) combo->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& item : items) combo->addItem(text(item));
    combo->setCurrentIndex(editable ? -1 : 0);
    return combo;
}

// setMaxLength also cuts an initial text that is too long. The limit counts characters of the
// QString, and summarise still passes the text through CutRequestField before storing it.
QLineEdit* makeEdit(QWidget* parent, std::string_view name, const std::string& initial = {}) {
    auto* edit = new QLineEdit(text(initial), parent);
    edit->setObjectName(text(name));
    edit->setMaxLength(int(ProfileRequestRecord::kFieldMax));
    return edit;
}

// Reads the entries in their shown order. Text typed into an editable list is missing here until
// addTyped has made it an entry.
std::vector<std::string> itemsOf(const QComboBox* combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    return items;
}

// The typed text is added when new, the list sorted, and the text selected.
void addTyped(QComboBox* combo) {
    // Read before clear(), which empties the edit field of an editable list along with its
    // entries.
    const std::string typed = combo->currentText().toStdString();
    std::vector<std::string> items = itemsOf(combo);
    AddAndSort(items, typed);
    combo->clear();
    for (const std::string& item : items) combo->addItem(text(item));
    // Adding the first entry to the emptied list selects it, so the old choice is restored here.
    // For a blank field that means -1 and an empty edit text; otherwise an unrelated name would
    // appear as the user's answer.
    combo->setCurrentIndex(typed.empty() ? -1 : combo->findText(text(typed)));
    if (typed.empty()) combo->setEditText({});
}

// findText gives -1 for a value not in the list; 0 is returned instead, so a fixed list shows its
// first entry rather than none.
int indexOr0(const QComboBox* combo, const std::string& value) {
    const int at = combo->findText(text(value), Qt::MatchExactly);
    return at < 0 ? 0 : at;
}

}  // namespace

// Two sources fill the pages: the record gives the printer, ink and media values of this request,
// the remembered file gives the contact fields and the entries of the lists.
ProfileRequestWizard::ProfileRequestWizard(const ProfileRequestRecord& record, std::filesystem::path rememberFile,
                                           QWidget* owner)
    : QDialog(owner), rememberFile_(std::move(rememberFile)), working_(record) {
    setObjectName("fprofilewiz");
    setWindowTitle("Profile Maker Wizard");
    setModal(true);
    // Reads through the member, because the parameter has already been moved from.
    const RememberedRequestValues values = RememberedRequestValues::read(rememberFile_);

    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");

    auto* information = new QWidget;
    auto* intro = new QLabel(text(lineBreaks(kWizardIntroduction)), information);
    intro->setWordWrap(true);
    (new QVBoxLayout(information))->addWidget(intro, 0, Qt::AlignTop);
    pages_->addTab(information, text(kWizardPages[0]));

    auto* details = new QWidget;
    auto* detailForm = new QFormLayout(details);
    constexpr std::array<const char*, 8> kContactLabels{"Business Name", "Contact ", "Street Address", "City, State",
                                                        "Country, Zip ", "Phone", "Fax", "Email"};
    // The loop index serves as RequestField too, so the labels, contact_ and the remembered
    // contacts must follow the order of the first eight fields.
    for (std::size_t i = 0; i < contact_.size(); ++i) {
        contact_[i] = makeEdit(details, RequestFieldControl(RequestField(i)), values.contact[i]);
        detailForm->addRow(kContactLabels[i], contact_[i]);
    }
    pages_->addTab(details, text(kWizardPages[1]));

    auto* printer = new QWidget;
    auto* printerForm = new QFormLayout(printer);
    printerModel_ = makeList(printer, "comboPrinterModel", true, values.printerModels);
    // Sets the text without choosing an entry, so a printer model that is not in the list is still
    // shown and taken over.
    printerModel_->setEditText(text(record[RequestField::PrinterModel]));
    printerForm->addRow("Printer Model:", printerModel_);
    printerForm->addRow("", new QLabel("(If your printer is not in this list, type it in!)", printer));
    printerType_ = new QLabel(text(record[RequestField::PrinterType]), printer);
    printerType_->setObjectName("label_prntype");
    printerForm->addRow("Printer Type:", printerType_);
    auto* resolutionRow = new QHBoxLayout;
    constexpr std::array<const char*, 4> kResolutionButtons{"Draft", "Normal", "Hi-Res", "Custom"};
    for (std::size_t i = 0; i < resolutionButtons_.size(); ++i) {
        resolutionButtons_[i] = new QRadioButton(kResolutionButtons[i], printer);
        resolutionButtons_[i]->setObjectName(QString("radio") + kResolutionButtons[i]);
        resolutionRow->addWidget(resolutionButtons_[i]);
        // clicked comes from the user, not from setChecked, so setResolution can check a button
        // without calling itself again.
        connect(resolutionButtons_[i], &QRadioButton::clicked, this,
                [this, i] { setResolution(RequestResolution(i)); });
    }
    // Stays hidden unless setResolution is called with Custom, which the record's resolution can
    // cause below.
    resolutionButtons_[3]->setVisible(false);
    resolution_ = new QLabel(printer);
    resolution_->setObjectName("label_Res");
    resolutionRow->addWidget(resolution_);
    resolutionRow->addStretch();
    printerForm->addRow("Resolution", resolutionRow);
    pages_->addTab(printer, text(kWizardPages[2]));

    auto* ink = new QWidget;
    auto* inkForm = new QFormLayout(ink);
    inkType_ = makeList(ink, "comboInkType", false, values.inkTypes);
    inkType_->setCurrentIndex(indexOr0(inkType_, record[RequestField::InkType]));
    inkSet_ = makeEdit(ink, "editinkset", record[RequestField::InkSet]);
    inkMaker_ = makeList(ink, "comboinkmaker", true, values.inkMakers);
    inkBrand_ = makeEdit(ink, "editinkbrand");
    inkCode_ = makeEdit(ink, "editinkcode");
    inkForm->addRow("Ink Type:", inkType_);
    inkForm->addRow("Ink Set:", inkSet_);
    inkForm->addRow("Ink Manufacturer:", inkMaker_);
    inkForm->addRow("Brand Name:", inkBrand_);
    inkForm->addRow("Code:", inkCode_);
    pages_->addTab(ink, text(kWizardPages[3]));

    auto* media = new QWidget;
    auto* mediaForm = new QFormLayout(media);
    mediaType_ = makeList(media, "combomediatype", false, values.mediaTypes);
    mediaType_->setCurrentIndex(indexOr0(mediaType_, record[RequestField::MediaType]));
    mediaMaker_ = makeList(media, "combomediamaker", true, values.mediaMakers);
    mediaDescription_ = makeList(media, "combomediadesc", true, values.mediaDescriptions);
    mediaBrand_ = makeEdit(media, "editmediabrand");
    mediaCode_ = makeEdit(media, "editmediacode");
    mediaForm->addRow("Media Type:", mediaType_);
    mediaForm->addRow("Manufacturer:", mediaMaker_);
    mediaForm->addRow("Media Desc:", mediaDescription_);
    mediaForm->addRow("Brand Name:", mediaBrand_);
    mediaForm->addRow("Code:", mediaCode_);
    pages_->addTab(media, text(kWizardPages[4]));

    auto* submit = new QWidget;
    auto* submitLayout = new QVBoxLayout(submit);
    auto* finished = new QLabel("Finished", submit);
    QFont big = finished->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    finished->setFont(big);
    summary_ = new QPlainTextEdit(submit);
    summary_->setObjectName("memoSummary");
    summary_->setReadOnly(true);
    summary_->setLineWrapMode(QPlainTextEdit::NoWrap);
    summary_->setTabStopDistance(110);
    ok_ = new QPushButton("OK", submit);
    ok_->setObjectName("buttonOK");
    // Disabled until summarise finds the request complete.
    ok_->setEnabled(false);
    submitLayout->addWidget(finished);
    submitLayout->addWidget(new QLabel("Profile Information:", submit));
    submitLayout->addWidget(summary_, 1);
    auto* okRow = new QHBoxLayout;
    okRow->addWidget(new QLabel("Click on OK to accept this information.", submit));
    okRow->addStretch();
    okRow->addWidget(ok_);
    submitLayout->addLayout(okRow);
    pages_->addTab(submit, text(kWizardPages[5]));

    back_ = new QPushButton("< Back", this);
    back_->setObjectName("buttonBack");
    next_ = new QPushButton("Next >", this);
    next_->setObjectName("buttonNext");
    next_->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("buttonCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(back_);
    buttons->addWidget(next_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);

    // Has to follow the making of the buttons and the label, all of which it changes.
    setResolution(ResolutionButton(record[RequestField::Resolution]));
    connect(back_, &QPushButton::clicked, this, [this] { back(); });
    connect(next_, &QPushButton::clicked, this, [this] { next(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, [this] { okClicked(); });
    // Connected after the tabs were added, since the first addTab already changes the current page
    // and pageShown needs buttons that did not exist then. The first page is therefore set up by
    // the direct call below.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) { pageShown(page); });
    pageShown(0);
    resize(560, 460);
}

// The label's text is more than display: summarise stores it as the request's resolution, so
// button and label have to change together.
void ProfileRequestWizard::setResolution(RequestResolution resolution) {
    resolutionButtons_[std::size_t(resolution)]->setChecked(true);
    resolution_->setText(text(ResolutionLabel(resolution)));
    // Custom hides the three fixed choices and leaves the fourth button alone in the row. Nothing
    // here shows them again, so the choice holds for the life of the window.
    if (resolution == RequestResolution::Custom)
        for (std::size_t i = 0; i < resolutionButtons_.size(); ++i) resolutionButtons_[i]->setVisible(i == 3);
}

// The minimum stops at the last page: with six pages, index 5 asks for 6 and gets 5. The button
// states follow from the page change signal.
void ProfileRequestWizard::next() { pages_->setCurrentIndex(std::min(pages_->currentIndex() + 1, pages_->count() - 1)); }
// The maximum stops at the first page, where 0 - 1 becomes 0 again.
void ProfileRequestWizard::back() { pages_->setCurrentIndex(std::max(pages_->currentIndex() - 1, 0)); }

// Runs for buttons and clicked tabs alike, so the user can jump straight to the summary and still
// get a fresh one.
void ProfileRequestWizard::pageShown(int page) {
    const WizardNavigation navigation{page};
    next_->setEnabled(navigation.nextEnabled());
    back_->setEnabled(navigation.backEnabled());
    if (navigation.onSummary()) summarise();
}

// Reads all fields again at each visit, so working_ holds the widgets' state as of the last time
// the summary was shown. Printer type and resolution come from labels, as they have no edit field.
void ProfileRequestWizard::summarise() {
    // Every value passes through CutRequestField on its way into the record, including text typed
    // into the lists, which have no length limit of their own.
    auto take = [this](RequestField field, const QString& value) { working_[field] = CutRequestField(value.toStdString()); };
    for (std::size_t i = 0; i < contact_.size(); ++i) take(RequestField(i), contact_[i]->text());
    take(RequestField::PrinterModel, printerModel_->currentText());
    take(RequestField::PrinterType, printerType_->text());
    take(RequestField::Resolution, resolution_->text());
    take(RequestField::InkType, inkType_->currentText());
    take(RequestField::InkSet, inkSet_->text());
    take(RequestField::MediaType, mediaType_->currentText());
    take(RequestField::InkMaker, inkMaker_->currentText());
    take(RequestField::InkBrand, inkBrand_->text());
    take(RequestField::InkCode, inkCode_->text());
    take(RequestField::MediaMaker, mediaMaker_->currentText());
    take(RequestField::MediaDescription, mediaDescription_->currentText());
    take(RequestField::MediaBrand, mediaBrand_->text());
    take(RequestField::MediaCode, mediaCode_->text());
    const RequestSummary summary = SummariseRequest(working_);
    QStringList lines;
    for (const std::string& line : summary.lines) lines << text(line);
    summary_->setPlainText(lines.join('\n'));
    ok_->setEnabled(summary.complete);
    // An incomplete request keeps OK disabled and leaves the lists alone, so unfinished names do
    // not become entries to be remembered.
    if (!summary.complete) return;
    // Runs after the fields were read, because addTyped empties and refills each list. The fixed
    // ink and media type lists are left out, as nothing can be typed there.
    for (QComboBox* list : {printerModel_, inkMaker_, mediaMaker_, mediaDescription_}) addTyped(list);
}

// Relies on summarise having added the typed names, since itemsOf sees entries and not the edit
// text. The contact fields are taken as they stand in the edits, not from working_.
RememberedRequestValues ProfileRequestWizard::remembered() const {
    RememberedRequestValues v;
    v.printerModels = itemsOf(printerModel_);
    v.inkMakers = itemsOf(inkMaker_);
    v.inkTypes = itemsOf(inkType_);
    v.mediaMakers = itemsOf(mediaMaker_);
    v.mediaTypes = itemsOf(mediaType_);
    v.mediaDescriptions = itemsOf(mediaDescription_);
    for (std::size_t i = 0; i < contact_.size(); ++i) v.contact[i] = contact_[i]->text().toStdString();
    return v;
}

// The check keeps a direct call from accepting an incomplete request. working_ needs no update
// here: OK sits on the summary page, and showing that page has just filled it.
void ProfileRequestWizard::okClicked() {
    if (!ok_->isEnabled()) return;
    try {
        // Written before accept(). A FileError is swallowed below, while another kind of exception
        // would leave the wizard open.
        remembered().write(rememberFile_);
    } catch (const FileError&) {
        // The request itself goes through; only the convenience of next time is lost.
    }
    accept();
}

// The caller's record is overwritten just after OK; when the wizard is cancelled it keeps its old
// values and the result is false.
bool RunProfileWizard(ProfileRequestRecord& record, QWidget* owner, const std::filesystem::path& rememberFile) {
    ProfileRequestWizard wizard(record, rememberFile, owner);
    if (wizard.exec() != QDialog::Accepted) return false;
    record = wizard.working();
    return true;
}

}  // namespace vz
