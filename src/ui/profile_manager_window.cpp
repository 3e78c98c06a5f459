// Layout and behaviour of the profile manager.
#include "ui/profile_manager_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "colour/colour_engine.h"
#include "colour/profile_paths.h"
#include "profiles/profile_file.h"
#include "profiles/profile_pictures.h"
#include "ui/bitmap_edit_window.h"

namespace vz {

namespace {

// Shows the model's filtered profile nodes as a tree and lets commands such as Select and Compile
// work on one remembered path, selected_. A filter change goes to the model first; fillTree then
// rebuilds the items and clears the selection. Choosing a leaf sets selected_, and showDetails
// refreshes the pictures, the text, the enabled commands and compiled_ from it. selectClicked
// reads compiled_ and sets result_ just for a compiled profile, offering to compile it first. Leaf
// items hold indices into the model's nodes, so the tree has to be refilled whenever the model's
// nodes change.
constexpr int kNodeRole = Qt::UserRole;
// Names, labels and filters_ share one index, which is also cast to ProfileGroup, so the entries
// have to stay in the order of that enum.
constexpr std::array<const char*, kProfileGroupCount> kFilterNames{"comboPtype", "comboMtype", "comboItype",
                                                                     "comboInkSet", "comboRtype"};
constexpr std::array<const char*, kProfileGroupCount> kFilterLabels{"Printer type", "Media Type", "Ink Type",
                                                                      "Ink Set", "Resolution"};

// The length is passed along because a string_view need not end in a zero byte.
QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Indexed by tree depth without a range check: level must lie between 0 and kProfileLeafLevel, and
// a new level needs an icon at its place in the array.
QIcon levelIcon(const QStyle* style, int level) {
    static constexpr std::array<QStyle::StandardPixmap, kProfileLeafLevel + 1> icons{
        QStyle::SP_ComputerIcon, QStyle::SP_DirIcon, QStyle::SP_DriveHDIcon,
        QStyle::SP_DirOpenIcon,  QStyle::SP_FileDialogDetailedView, QStyle::SP_FileIcon};
    return style->standardIcon(icons[std::size_t(level)]);
}

PixelColour pixelColour(const QColor& c) { return {uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()), 0}; }

}  // namespace

// model_ is built from setup_.folders, not from the parameter, which has been moved from by then;
// this relies on setup_ being declared before model_ in the class.
ProfileManagerWindow::ProfileManagerWindow(ProfileManagerSetup setup, ColourEngine& engine, UserInteraction& ui,
                                           Shell& shell, QWidget* owner, ProfileManagerPaths editPaths)
    : QDialog(owner),
      setup_(std::move(setup)),
      editPaths_(std::move(editPaths)),
      model_(setup_.folders),
      engine_(engine),
      ui_(ui),
      shell_(shell) {
    setObjectName("fgetprofile");
    setWindowTitle("Profile Manager V2.0 - Vezezu DO driver");
    setModal(true);

    auto* menus = new QMenuBar(this);
    QMenu* fileMenu = menus->addMenu("&File");
    QAction* openProfile = fileMenu->addAction("Open Profile");
    compileAction_ = fileMenu->addAction("Compile Profile");
    fileMenu->addSeparator();
    QAction* exitAction = fileMenu->addAction("E&xit");
    QMenu* options = menus->addMenu("&Options");
    QAction* flush = options->addAction("Flush Cached Data");
    QAction* web = options->addAction("Web Update");
    // The menu entry exists just when there is a function to call, which is what lets setPaths
    // call editPaths_ without testing it.
    if (editPaths_) {
        QAction* paths = options->addAction("Set &Paths");
        paths->setObjectName("actionSetPaths");
        connect(paths, &QAction::triggered, this, [this] { setPaths(); });
    }

    auto* filterBox = new QGroupBox("Filter Profiles", this);
    auto* filterGrid = new QGridLayout(filterBox);
    for (int g = 0; g < kProfileGroupCount; ++g) {
        auto* combo = new QComboBox(filterBox);
        combo->setObjectName(kFilterNames[std::size_t(g)]);
        combo->setMinimumWidth(150);
        filters_[std::size_t(g)] = combo;
        filterGrid->addWidget(new QLabel(kFilterLabels[std::size_t(g)], filterBox), 0, g);
        filterGrid->addWidget(combo, 1, g);
        // The signal also fires when code changes the list, so filling_ holds it off during
        // fillFilters, and the index -1 of an emptied list is ignored. A real choice updates the
        // model before the tree is rebuilt from it.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, g](int index) {
            if (filling_ || index < 0) return;
            model_.selectFilter(ProfileGroup(g), index);
            fillTree();
        });
    }
    auto* resetButton = new QPushButton("Reset", filterBox);
    resetButton->setObjectName("buttonReset");
    filterGrid->addWidget(resetButton, 1, kProfileGroupCount);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName("TreeView1");
    tree_->setHeaderHidden(true);
    tree_->setMinimumSize(300, 330);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* expandAll = new QPushButton("Expand All", this);
    auto* collapseAll = new QPushButton("Collapse All", this);

    gamut_ = new QLabel(this);
    gamut_->setObjectName("imageGamut");
    gamut_->setFixedSize(kProfilePictureSize, kProfilePictureSize);
    toneGraph_ = new QLabel(this);
    toneGraph_->setObjectName("imageTRC");
    toneGraph_->setFixedSize(kProfilePictureSize, kProfilePictureSize);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("memoInfo");
    memo_->setReadOnly(true);
    memo_->setMinimumWidth(300);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setTabStopDistance(90);
    compiledBox_ = new QCheckBox("Compiled", this);
    compiledBox_->setObjectName("checkCompiled");
    // The box displays a state and is no input: mouse clicks pass through it and the keyboard
    // cannot focus it, yet it is not greyed as a disabled box would be.
    compiledBox_->setAttribute(Qt::WA_TransparentForMouseEvents);
    compiledBox_->setFocusPolicy(Qt::NoFocus);
    notCompiled_ = new QLabel("Not compiled yet!", this);
    notCompiled_->setObjectName("labelNotCompiled");
    notCompiled_->setStyleSheet("color: #c00000; font-weight: bold;");

    select_ = new QPushButton("Select", this);
    select_->setObjectName("buttonSelect");
    select_->setDefault(true);
    compile_ = new QPushButton("Compile", this);
    compile_->setObjectName("buttonCompile");
    auto* introduce = new QPushButton("Introduce New Profile", this);
    introduce->setObjectName("buttonIntroduce");
    auto* webButton = new QPushButton("Web Update", this);
    webButton->setObjectName("buttonWebUpdate");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("buttonCancel");

    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName("StatusBar1");
    statusBar->setSizeGripEnabled(false);
    matching_ = new QLabel(this);
    fileStatus_ = new QLabel(this);
    statusBar->addWidget(matching_);
    statusBar->addWidget(fileStatus_, 1);

    auto* treeButtons = new QHBoxLayout;
    treeButtons->addWidget(expandAll);
    treeButtons->addWidget(collapseAll);
    treeButtons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(tree_, 1);
    left->addLayout(treeButtons);

    auto* pictures = new QGridLayout;
    pictures->addWidget(new QLabel("Gamut Diagram", this), 0, 0);
    pictures->addWidget(new QLabel("Tone Reproduction Curves", this), 0, 1);
    pictures->addWidget(gamut_, 1, 0);
    pictures->addWidget(toneGraph_, 1, 1);
    auto* compiledRow = new QHBoxLayout;
    compiledRow->addWidget(compiledBox_);
    compiledRow->addWidget(notCompiled_);
    compiledRow->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(pictures);
    right->addWidget(new QLabel("Profile Information", this));
    right->addWidget(memo_, 1);
    right->addLayout(compiledRow);

    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(introduce);
    buttons->addWidget(webButton);
    buttons->addStretch();
    buttons->addWidget(compile_);
    buttons->addWidget(select_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->addWidget(filterBox);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    layout->addWidget(statusBar);

    auto* popup = new QMenu(this);
    QAction* popupExpand = popup->addAction("Expand All");
    QAction* popupCollapse = popup->addAction("Collapse All");
    openFileAction_ = popup->addAction("Open File");

    // Group items carry -1 and a cleared selection gives a null item; both empty selected_, which
    // turns the profile commands off. The path is copied, so it does not depend on the node list
    // staying as it is.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        const int node = item ? item->data(0, kNodeRole).toInt() : -1;
        selected_ = node >= 0 ? model_.nodes()[std::size_t(node)].path : std::string();
        showDetails();
    });
    connect(tree_, &QTreeWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup->popup(tree_->viewport()->mapToGlobal(at)); });
    connect(expandAll, &QPushButton::clicked, tree_, &QTreeWidget::expandAll);
    connect(popupExpand, &QAction::triggered, tree_, &QTreeWidget::expandAll);
    connect(collapseAll, &QPushButton::clicked, tree_, &QTreeWidget::collapseAll);
    connect(popupCollapse, &QAction::triggered, tree_, &QTreeWidget::collapseAll);
    // Uses the path at the time of the click; showDetails keeps the action disabled while no
    // present profile is selected.
    connect(openFileAction_, &QAction::triggered, this, [this] { shell_.openDocument(selected_); });
    connect(select_, &QPushButton::clicked, this, [this] { selectClicked(); });
    connect(compile_, &QPushButton::clicked, this, [this] { compile(); });
    connect(compileAction_, &QAction::triggered, this, [this] { compile(); });
    // Shared by the button and the File menu. A cancelled file dialog returns an empty name and
    // nothing happens.
    auto chooseNew = [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, "Select Profile to Load", {},
            "Kestrawyn Profiles (*.icc);;Kestrawyn Profiles Info (*.ini);;All Files (*)");
        if (!file.isEmpty()) introduceProfile(file.toStdString());
    };
    connect(introduce, &QPushButton::clicked, this, chooseNew);
    connect(openProfile, &QAction::triggered, this, chooseNew);
    connect(webButton, &QPushButton::clicked, this, [this] { webUpdate(); });
    connect(web, &QAction::triggered, this, [this] { webUpdate(); });
    connect(flush, &QAction::triggered, this, [this] { flushCachedData(); });
    connect(resetButton, &QPushButton::clicked, this, [this] { reset(); });
    // Exit and Cancel both reject, so result_ stays empty and selectProfileDialog returns nullopt.
    connect(exitAction, &QAction::triggered, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The lists and the tree are filled last, since fillTree ends in showDetails, which touches
    // nearly all the widgets made above.
    fillFilters();
    fillTree();
    resize(1060, 660);
    // Centres on the part of the screen left free by task bars, after the resize so that rect()
    // has its new size. With a free area of 1920 by 1080 at the origin, the centre (959, 539) less
    // the window's own (529, 329) puts the corner at (430, 210).
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

// Copies the model's items and selections into the lists, never the other way. Adding the first
// item to an empty list already selects it and sends a signal; without filling_ that would
// overwrite the model's selection with index 0 and rebuild the tree halfway through.
void ProfileManagerWindow::fillFilters() {
    filling_ = true;
    for (int g = 0; g < kProfileGroupCount; ++g) {
        QComboBox* combo = filters_[std::size_t(g)];
        const ProfileFilter& filter = model_.filter(ProfileGroup(g));
        combo->clear();
        for (const std::string& item : filter.items) combo->addItem(text(item));
        combo->setCurrentIndex(filter.selected);
    }
    filling_ = false;
}

// Rebuilds the whole tree from the model and leaves nothing selected; a caller that wants a
// selection must set it afterwards, as preselect does.
void ProfileManagerWindow::fillTree() {
    // Keeps currentItemChanged from running the details handler while items are deleted and added;
    // the end of this method does that handler's work once.
    tree_->blockSignals(true);
    tree_->clear();
    std::vector<QTreeWidgetItem*> items;
    items.reserve(model_.nodes().size());
    for (std::size_t i = 0; i < model_.nodes().size(); ++i) {
        const ProfileTreeNode& node = model_.nodes()[i];
        // Each node adds exactly one item, so items and nodes share their indices. A parent must
        // therefore come before its children: with parents -1, 0, 1 the third node finds its
        // parent at items[1], which already exists.
        auto* item = node.parent < 0 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(items[std::size_t(node.parent)]);
        item->setText(0, text(node.text));
        item->setIcon(0, levelIcon(style(), node.level));
        // Leaves store their node index, groups -1, so the selection handler can tell a profile
        // from a folder without looking at the depth.
        item->setData(0, kNodeRole, node.level == kProfileLeafLevel ? int(i) : -1);
        if (node.level == kProfileLeafLevel) item->setToolTip(0, text(node.path));
        items.push_back(item);
    }
    tree_->expandAll();
    tree_->blockSignals(false);
    matching_->setText(text(model_.matchingText()));
    // The old items are gone but their signal was blocked, so the path is cleared by hand;
    // otherwise the commands would still act on a profile the tree no longer marks.
    selected_.clear();
    showDetails();
}

// Walks the items in tree order and returns the first match, or null. Pass a leaf's index: -1
// would match the first group item, as groups share that value.
QTreeWidgetItem* ProfileManagerWindow::itemOfNode(int node) const {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->data(0, kNodeRole).toInt() == node) return *it;
    return nullptr;
}

// The model decides both the printer filter and the leaf; this method brings the widgets into
// line. With no leaf found the filter change still stands and the current selection is left to
// fillTree.
void ProfileManagerWindow::preselect(std::string_view profilePath, std::string_view printerCategory) {
    const int before = model_.filter(ProfileGroup::Printer).selected;
    const int leaf = model_.preselect(profilePath, printerCategory);
    // The refill has to come before the search for the item, since the leaf index belongs to the
    // nodes under the new filter. An unchanged filter skips the rebuild and keeps the tree's
    // expanded state.
    if (model_.filter(ProfileGroup::Printer).selected != before) {
        fillFilters();
        fillTree();
    }
    if (leaf >= 0)
        if (QTreeWidgetItem* item = itemOfNode(leaf)) tree_->setCurrentItem(item);
}

// Describes selected_ afresh at each call, so it must run after the path changes and after a
// compile. It is also where compiled_ is set, the flag selectClicked decides on.
void ProfileManagerWindow::showDetails() {
    const ProfileDetails details = DescribeProfile(selected_);
    select_->setEnabled(details.present);
    compile_->setEnabled(details.present);
    compileAction_->setEnabled(details.present);
    openFileAction_->setEnabled(details.present);
    compiled_ = details.compiled;
    compiledBox_->setChecked(details.compiled);
    // The warning needs both conditions: without a selected profile there is nothing to call
    // uncompiled.
    notCompiled_->setVisible(details.present && !details.compiled);
    fileStatus_->setText(text(details.statusText));
    // Cleared before the early return, so that an empty or vanished selection does not keep the
    // previous profile's pictures and text.
    gamut_->clear();
    toneGraph_->clear();
    memo_->clear();
    if (!details.present) return;
    QStringList lines;
    for (const std::string& line : ProfileDescriptionLines(selected_)) lines << text(line);
    memo_->setPlainText(lines.join('\n'));
    try {
        // A profile may have no preview; FramePreview then gets a null picture along with the
        // background colour. The optional stays alive in this block, because raw() is taken from
        // the bitmap it holds.
        const std::optional<Bitmap> picture = ProfileGamutPreview(selected_, engine_);
        const Bitmap framed =
            FramePreview(pixelColour(memo_->palette().color(QPalette::Base)), picture ? &picture->raw() : nullptr);
        gamut_->setPixmap(QPixmap::fromImage(bitmapToImage(framed.raw())));
        const Bitmap graph = ProfileToneGraph(selected_, pixelColour(palette().color(QPalette::Button)));
        toneGraph_->setPixmap(QPixmap::fromImage(bitmapToImage(graph.raw())));
    } catch (const std::exception& e) {
        // A damaged profile still shows its description; the pictures say why they are missing.
        gamut_->setText(text(e.what()));
        gamut_->setWordWrap(true);
    }
}

// Checks the file again rather than trusting the button state, since the profile may have gone
// from the disk after showDetails ran. Declining or failing to compile leaves the window open with
// the same selection.
void ProfileManagerWindow::selectClicked() {
    if (!DescribeProfile(selected_).present) return;
    if (compiled_) {
        result_ = selected_;
        accept();
        return;
    }
    if (ui_.messageBox("This profile must be compiled for the first time.\rWould you like to compile it now?",
                       "Profile Manager", MessageButtons::YesNo, MessageIcon::Question) != MessageAnswer::Yes)
        return;
    // Compiling here waits for the compiler, so a profile it compiled can be chosen at once.
    if (compile() && compiled_) {
        result_ = selected_;
        accept();
    }
}

// Runs the compiler on selected_ and returns when it has finished. A missing profile returns false
// silently, while a missing compiler or a failed run tells the user first.
bool ProfileManagerWindow::compile() {
    if (!DescribeProfile(selected_).present) return false;
    const std::filesystem::path compiler = FindProfileCompiler(setup_.compilerFolders);
    if (compiler.empty()) {
        ui_.messageBox(kCompilerMissingText, "Profile Manager", MessageButtons::Ok, MessageIcon::Error);
        return false;
    }
    // The null QString leaves out the cancel button, so the dialog offers no way to stop a running
    // compile.
    QProgressDialog progress("Compiling " + text(std::filesystem::path(selected_).filename().string()) + "...",
                             QString(), 0, 100, this);
    progress.setObjectName("progressCompile");
    progress.setWindowTitle("Compile Profile");
    progress.setWindowModality(Qt::WindowModal);
    // By default a progress dialog waits some seconds before it appears; zero brings it up at
    // once, even for a short run.
    progress.setMinimumDuration(0);
    progress.setValue(0);
    // A negative percentage moves no bar but still lets events through, which keeps the windows
    // painted during the run. The window-modal dialog blocks input to this window meanwhile, so
    // selected_ is not changed by a click in the tree.
    const CompileOutcome outcome = RunProfileCompiler(shell_, compiler, selected_, [&progress](int percent) {
        if (percent >= 0) progress.setValue(percent);
        QApplication::processEvents();
    });
    // Closes the progress dialog before a message box can open over it.
    progress.reset();
    if (!outcome.succeeded) {
        ui_.messageBox("The profile was not compiled.\r" + outcome.lastLines, "Profile Manager", MessageButtons::Ok,
                       MessageIcon::Error);
        return false;
    }
    // Needed before returning true: selectClicked reads compiled_ right after this call.
    showDetails();
    return true;
}

// Copies the file first, then finds and compiles the copy, not the source. An error is shown and
// ends the command; no destination without an error ends it quietly, with the tree untouched.
void ProfileManagerWindow::introduceProfile(const std::string& source) {
    std::optional<std::filesystem::path> destination;
    try {
        destination = IntroduceProfile(source, setup_.userFolder, [this](const std::filesystem::path& target) {
            return ui_.messageBox(ReplaceProfileQuestion(target), "Profile Manager", MessageButtons::YesNo,
                                  MessageIcon::Warning) == MessageAnswer::Yes;
        });
    } catch (const std::exception& e) {
        ui_.messageBox(e.what(), "Profile Manager", MessageButtons::Ok, MessageIcon::Error);
        return;
    }
    if (!destination) return;
    // Rebuilds filters and tree and empties selected_, so an empty path after preselect can only
    // mean that no leaf was found.
    reset();
    preselect(destination->string(), {});
    // A file that is no listable profile is not in the tree; it is still the one to compile.
    if (selected_.empty()) {
        selected_ = destination->string();
        showDetails();
    }
    // The result is not needed: compile reports its own failures, and the copied profile stays
    // selected for another try.
    compile();
}

// The address goes to the shell as a document to open; without one in the setup, a message is
// shown instead.
void ProfileManagerWindow::webUpdate() {
    if (setup_.webUpdateAddress.empty()) {
        ui_.messageBox(WebUpdateMissingText(), "Profile Manager", MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    if (!shell_.openDocument(setup_.webUpdateAddress))
        ui_.messageBox("No web browser could be started for " + setup_.webUpdateAddress, "Profile Manager",
                       MessageButtons::Ok, MessageIcon::Error);
}

void ProfileManagerWindow::flushCachedData() {
    const int count = FlushCachedProfileData(setup_.folders);
    // The count stands in the status line until the next showDetails writes the profile's status
    // there. Pictures already on screen are not redrawn.
    fileStatus_->setText(QString("%1 cached files deleted").arg(count));
}

// The model goes first, because both fill methods read their contents from it.
void ProfileManagerWindow::reset() {
    model_.reset();
    fillFilters();
    fillTree();
}

// Cancel returns nullopt and changes nothing. After OK the whole setup is replaced, so later
// commands also use its compiler folders, user folder and web address. The model has to be built
// anew, as the old one was made from the previous folders.
void ProfileManagerWindow::setPaths() {
    std::optional<ProfileManagerSetup> changed = editPaths_(this);
    if (!changed) return;
    setup_ = std::move(*changed);
    model_ = ProfileManagerModel(setup_.folders);
    fillFilters();
    fillTree();
}

std::optional<std::string> selectProfileDialog(QWidget* parent, const ProfileManagerSetup& setup,
                                               std::string_view profileName, std::string_view printerCategory,
                                               ColourEngine& engine, UserInteraction& ui, Shell& shell,
                                               ProfileManagerPaths editPaths) {
    // An empty name skips the search, and preselect then gets an empty path with just the printer
    // category to go by.
    const std::string path = profileName.empty() ? std::string() : FindProfileFile(profileName, setup.folders);
    // The window works on its own copy of the setup; folders changed there do not alter the
    // caller's setup.
    ProfileManagerWindow window(setup, engine, ui, shell, parent, std::move(editPaths));
    window.preselect(path, printerCategory);
    if (window.exec() != QDialog::Accepted || window.result().empty()) return std::nullopt;
    return window.result();
}

}  // namespace vz
