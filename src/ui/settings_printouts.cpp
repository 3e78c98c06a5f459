/*
 * Starts the settings dialog's printouts. Those that need a file ask for it first; the work itself
 * then goes through run(), which hands the printout a new ProfilePrintouts and shows the dialog's
 * block again. Some printouts call take_ beforehand, so that edits still in the controls reach the
 * block before that object is made. Two file names outlast a call: the last answer to the profile
 * question, reused by the profile sheet, and the saved information file, passed by name to the
 * colour patches.
 */
#include "ui/settings_printouts.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <exception>

#include "ui/settings_page_support.h"

namespace vz {

namespace {

constexpr const char* kProfileFilter =
    "Kestrawyn Profiles (*.icc);;Kestrawyn Profiles Info (*.ini);;All Files (*)";

}  // namespace

QString ChooseFileWithDialog(QWidget* parent, const FileQuestion& question) {
    QFileDialog chooser(parent, question.title, question.start, question.filter);
    chooser.setAcceptMode(question.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save may name a file that does not exist yet; an open must pick one that does.
    chooser.setFileMode(question.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt appends the suffix only to a name typed without one: with "bin", "job" becomes "job.bin".
    if (!question.suffix.isEmpty()) chooser.setDefaultSuffix(question.suffix);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return {};
    return chooser.selectedFiles().front();
}

// A null chooser is replaced by the Qt dialog, so chooseFile_ can be called without a check.
SettingsPrintouts::SettingsPrintouts(SettingsDialogModel& model, Shell& shell, FileChooser chooseFile,
                                     QWidget* parent, std::function<void()> take, std::function<void()> show)
    : model_(model), shell_(shell), chooseFile_(chooseFile ? std::move(chooseFile) : FileChooser(ChooseFileWithDialog)),
      parent_(parent), take_(std::move(take)), show_(std::move(show)) {}

// The ProfilePrintouts lives only for this call, so a picture it holds must be copied inside the
// callback. A std::exception ends in the message box and show_ still follows.
void SettingsPrintouts::run(const std::function<void(ProfilePrintouts&)>& printout) {
    ProfilePrintouts printouts = model_.printouts();
    try {
        printout(printouts);
    } catch (const std::exception& e) {
        model_.ui().messageBox(e.what(), "Vezezu DO", MessageButtons::Ok, MessageIcon::Error);
    }
    show_();
}

// A cancelled printout, or one that left no picture, keeps the clipboard's present content.
void SettingsPrintouts::copyPicture(const ProfilePrintouts& printouts, PrintoutResult result) {
    if (result == PrintoutResult::Cancelled || !printouts.lastPicture()) return;
    // The clipboard takes the ink picture as its bytes are.
    QApplication::clipboard()->setImage(bitmapImage(printouts.lastPicture().raw()));
}

QString SettingsPrintouts::chooseProfileFile(const std::string& folder) {
    // The answer is stored even when it is empty, so a cancelled dialog replaces the earlier
    // choice that profileSheet() reads.
    profileFile_ = chooseFile_(parent_, {false, "Select Profile File", kProfileFilter, QString::fromStdString(folder), {}});
    return profileFile_;
}

void SettingsPrintouts::testPage() {
    take_();
    run([](ProfilePrintouts& p) { p.testPage(); });
}

void SettingsPrintouts::linearCurveTest() {
    take_();
    run([](ProfilePrintouts& p) { p.linearCurveTest(); });
}

void SettingsPrintouts::singleRamp() {
    take_();
    run([](ProfilePrintouts& p) { p.singleRampPage(); });
}

void SettingsPrintouts::colourPatches(PatchGrid grid) {
    const QString file = chooseProfileFile(model_.cacheFolder());
    // Cancelling does not stop this printout: it goes on without a profile, unlike swatches(),
    // which returns.
    const std::optional<std::filesystem::path> profile =
        file.isEmpty() ? std::nullopt : std::optional<std::filesystem::path>(file.toStdString());
    // Only the last path component is passed on, so "/tmp/job.bin" gives "job.bin"; the text is
    // empty until part two has saved a file.
    const std::string info = QFileInfo(infoFile_).fileName().toStdString();
    run([&](ProfilePrintouts& p) { copyPicture(p, p.colourPatches(grid, profile, info)); });
}

void SettingsPrintouts::primaryCombinations(PrimaryInks inks) {
    run([inks](ProfilePrintouts& p) { p.primaryCombinationSheet(inks); });
}

void SettingsPrintouts::customProfilePartOne() {
    const RequestWizard wizard = model_.requestWizard();
    run([&](ProfilePrintouts& p) { copyPicture(p, p.customProfilePartOne(wizard)); });
}

void SettingsPrintouts::customProfilePartTwo() {
    const QString linearisation = chooseProfileFile(model_.cacheFolder());
    if (linearisation.isEmpty()) return;
    const UploadMail mail = model_.uploadMail(shell_);
    // Called back from within the printout, with a proposed name that is placed in the cache
    // folder. A cancelled dialog returns nullopt and keeps the previous infoFile_.
    const ChooseBinFile chooseBin = [this](const std::string& proposal) -> std::optional<std::filesystem::path> {
        const QString start = QString::fromStdString((std::filesystem::path(model_.cacheFolder()) / proposal).string());
        const QString file = chooseFile_(parent_, {true, "Save Profile Information", "Binary Data (*.bin *.BIN)", start, "bin"});
        if (file.isEmpty()) return std::nullopt;
        infoFile_ = file;
        return file.toStdString();
    };
    run([&](ProfilePrintouts& p) { copyPicture(p, p.customProfilePartTwo(linearisation.toStdString(), chooseBin, mail)); });
}

void SettingsPrintouts::profileSheet() {
    const RequestWizard wizard = model_.requestWizard();
    // Asks nothing itself: the path is whatever chooseProfileFile() stored last, empty if it was
    // never used.
    const std::filesystem::path file = profileFile_.toStdString();
    run([&](ProfilePrintouts& p) { p.profileSheet(file, wizard); });
}

void SettingsPrintouts::swatches() {
    const QString file = chooseProfileFile(model_.profileFolder());
    if (file.isEmpty()) return;
    run([&](ProfilePrintouts& p) { p.swatchSheets(file.toStdString()); });
}

void SettingsPrintouts::savedPatches() {
    const QString file =
        chooseFile_(parent_, {false, "Load Ink Image to Print", "Saved Patch File (*.INK *.ink)",
                              QString::fromStdString(model_.cacheFolder()), {}});
    if (file.isEmpty()) return;
    run([&](ProfilePrintouts& p) { p.savedPatches(file.toStdString()); });
}

void SettingsPrintouts::inkMixture() {
    run([](ProfilePrintouts& p) {
        // Without a text the clipboard stays as it was.
        if (std::optional<std::string> text = p.inkMixture()) QApplication::clipboard()->setText(QString::fromStdString(*text));
    });
}

}  // namespace vz
