/*
 * Runs a five-page dialog that arranges one thumbnail per entry of run_.records on a sheet,
 * composes that sheet and hands it to the print callback. The size, gap, page width and header
 * controls all lead to relayout(), which computes layout_ anew and shows its totals and a small
 * drawing. printSheet() works from the stored layout_, so a changed control has to pass through
 * relayout() before it affects the print. The header picture enters through setHeader(), which
 * brings it to one size and format for both the page and the sheet.
 */
#include "ui/sample_print_wizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include "gma/gma_editor_commands.h"
#include "ui/colour_chart_window.h"
#include "ui/metric_number_box.h"

namespace vz {
namespace {

// The size is taken relative to the label's own font, so headings keep their proportion when the
// desktop font changes.
QLabel* heading(const char* text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 3);
    label->setFont(font);
    return label;
}

// The lengths typed show inches, the results millimetres on the button face.
MetricNumberBox* lengthBox(const char* name, QWidget* parent, bool result = false) {
    auto* box = new MetricNumberBox(parent);
    box->setObjectName(name);
    box->setFixedWidth(100);
    // The unit governs the display; callers still pass and read millimetres, as when kSmallTileMm
    // is put into a box that shows inches.
    box->setUnit(result ? LengthUnit::Millimetres : LengthUnit::Inches);
    if (result) {
        box->setReadOnly(true);
        QPalette p = box->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        box->setPalette(p);
    }
    return box;
}

QPushButton* button(const char* caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

// run is moved into run_ first, so the rest of the constructor must use run_. Initial values are
// set before the signals are connected: a handler that ran earlier would call relayout() while
// some of the widgets it reads do not exist yet.
SamplePrintWizard::SamplePrintWizard(SamplePrintRun run, QWidget* parent) : QDialog(parent), run_(std::move(run)) {
    // A file name such as "jobs/a.gmw" gives the title "Print GMA Samples (a.gmw)"; an empty name
    // leaves out the brackets.
    const std::string shortName = std::filesystem::path(run_.fileName).filename().string();
    setWindowTitle(QString::fromStdString("Print GMA Samples" + (shortName.empty() ? "" : " (" + shortName + ")")));
    pages_ = new QStackedWidget(this);
    pages_->setObjectName("pages");

    // 0: what the wizard does.
    auto* p0 = new QWidget;
    auto* l0 = new QVBoxLayout(p0);
    l0->addWidget(heading("Print Gamut Mapping Sample", p0));
    auto* explain = new QLabel(
        "This wizard prints one sheet of thumbnails of the job's picture, one for each gamut mapping "
        "window in the list, so that the best mapping can be chosen from paper.\n\n"
        "Custom colour charts of one hue can be printed from here as well.",
        p0);
    explain->setWordWrap(true);
    l0->addWidget(explain);
    auto* charts = button("Color Charts", "colorCharts", p0);
    l0->addWidget(charts, 0, Qt::AlignLeft);
    l0->addStretch();
    // The stack takes ownership of the page, which was created without a parent. The order of the
    // addWidget calls sets the page numbers that showPage() uses, 0 to 4.
    pages_->addWidget(p0);

    // 1: tile and gap.
    auto* p1 = new QWidget;
    auto* l1 = new QGridLayout(p1);
    l1->addWidget(heading("Sample Size", p1), 0, 0, 1, 2);
    small_ = new QRadioButton("Small (1 inch)", p1);
    small_->setObjectName("small");
    medium_ = new QRadioButton("Medium (2 inch)", p1);
    medium_->setObjectName("medium");
    large_ = new QRadioButton("Large (3 inch)", p1);
    large_->setObjectName("large");
    // Not connected yet, so this check does not fill the tile box; the value is set by hand below
    // and has to match the checked button. Radio buttons exclude each other within one parent,
    // which keeps these three apart from Roll and Letter on their own page.
    small_->setChecked(true);
    l1->addWidget(small_, 1, 0);
    l1->addWidget(medium_, 2, 0);
    l1->addWidget(large_, 3, 0);
    tileSize_ = lengthBox("mmtilesize", p1);
    tileSize_->setValue(float(kSmallTileMm));
    gapSize_ = lengthBox("mmgapsize", p1);
    gapSize_->setValue(float(kDefaultGapMm));
    // Lengths a sheet can have (maximum first): a negative gap or tile would
    // overlap the tiles, a tile of almost nothing would make sheets of billions
    // of pixels.
    tileSize_->setMaxValue(1000);
    tileSize_->setMinValue(1);
    gapSize_->setMaxValue(1000);
    l1->addWidget(new QLabel("Tile Size", p1), 4, 0);
    l1->addWidget(tileSize_, 4, 1);
    l1->addWidget(new QLabel("Gap Size", p1), 5, 0);
    l1->addWidget(gapSize_, 5, 1);
    l1->addWidget(new QLabel("(Enter mm or in to change units)", p1), 6, 0, 1, 2);
    l1->setRowStretch(7, 1);
    l1->setColumnStretch(2, 1);
    pages_->addWidget(p1);

    // 2: the company header above every tile.
    auto* p2 = new QWidget;
    auto* l2 = new QGridLayout(p2);
    l2->addWidget(heading("Company Information", p2), 0, 0, 1, 3);
    // Framed, so that a white header still shows its size.
    auto* headerFrame = new QFrame(p2);
    headerFrame->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* framed = new QVBoxLayout(headerFrame);
    framed->setContentsMargins(1, 1, 1, 1);
    headerBox_ = new ImageBox("header", kHeaderWidth, kHeaderHeight, headerFrame);
    framed->addWidget(headerBox_);
    l2->addWidget(headerFrame, 1, 0, 4, 1, Qt::AlignTop | Qt::AlignLeft);
    includeHeader_ = new QCheckBox("Include Header", p2);
    includeHeader_->setObjectName("includeHeader");
    l2->addWidget(includeHeader_, 5, 0);
    auto* paste = button("Paste", "pasteHeader", p2);
    auto* load = button("Load...", "loadHeader", p2);
    auto* copy = button("Copy", "copyHeader", p2);
    auto* edit = button("Edit", "editHeader", p2);
    l2->addWidget(paste, 1, 1);
    l2->addWidget(load, 2, 1);
    l2->addWidget(copy, 3, 1);
    l2->addWidget(edit, 4, 1);
    l2->setRowStretch(6, 1);
    pages_->addWidget(p2);

    // 3: the page.
    auto* p3 = new QWidget;
    auto* l3 = new QGridLayout(p3);
    l3->addWidget(heading("Printer Layout", p3), 0, 0, 1, 3);
    roll_ = new QRadioButton("Roll", p3);
    roll_->setObjectName("roll");
    letter_ = new QRadioButton("Letter", p3);
    letter_->setObjectName("letter");
    letter_->setChecked(true);
    l3->addWidget(letter_, 1, 0);
    l3->addWidget(roll_, 2, 0);
    pageWidth_ = lengthBox("mmpagewidth", p3);
    pageWidth_->setValue(float(kLetterPageMm));
    pageWidth_->setMaxValue(10000);
    // The two totals are results: relayout() writes them and no code here reads them back.
    totalWidth_ = lengthBox("totalWidth", p3, true);
    totalHeight_ = lengthBox("totalHeight", p3, true);
    l3->addWidget(new QLabel("Page Width", p3), 3, 0);
    l3->addWidget(pageWidth_, 3, 1);
    l3->addWidget(new QLabel("Total Width", p3), 4, 0);
    l3->addWidget(totalWidth_, 4, 1);
    l3->addWidget(new QLabel("Total Height", p3), 5, 0);
    l3->addWidget(totalHeight_, 5, 1);
    l3->addWidget(new QLabel("(Enter mm or in to change units)", p3), 6, 0, 1, 2);
    arrangement_ = new QLabel(p3);
    arrangement_->setObjectName("arrangement");
    l3->addWidget(arrangement_, 7, 0, 1, 2);
    layoutBox_ = new ImageBox("layoutDrawing", 160, 200, p3);
    l3->addWidget(layoutBox_, 1, 2, 8, 1, Qt::AlignTop | Qt::AlignLeft);
    l3->setRowStretch(8, 1);
    l3->setColumnStretch(3, 1);
    pages_->addWidget(p3);

    // 4: printing.
    auto* p4 = new QWidget;
    auto* l4 = new QVBoxLayout(p4);
    l4->addWidget(heading("Finished.", p4));
    auto* printButton = button("  Print", "printSamples", p4);
    l4->addWidget(printButton, 0, Qt::AlignLeft);
    progress_ = new QProgressBar(p4);
    progress_->setObjectName("progress");
    // Percent, matching the done * 100 / count that printSheet() sets.
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progressLabel_ = new QLabel(p4);
    progressLabel_->setObjectName("progressLabel");
    l4->addWidget(progress_);
    l4->addWidget(progressLabel_);
    l4->addStretch();
    pages_->addWidget(p4);

    backButton_ = button("< &Back", "back", this);
    nextButton_ = button("Next >", "next", this);
    auto* cancel = button("Cancel", "cancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(backButton_);
    buttons->addWidget(nextButton_);
    buttons->addWidget(cancel);
    auto* all = new QVBoxLayout(this);
    all->addWidget(pages_, 1);
    all->addLayout(buttons);
    resize(520, 380);

    connect(backButton_, &QPushButton::clicked, this, [this] { back(); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { next(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(charts, &QPushButton::clicked, this,
            [this] { runColourChart(this, run_.engine, run_.ui, run_.print, run_.chartFolder); });
    // mm is captured by value because the handler outlives this call. A change of choice toggles
    // two buttons, one off and one on; reacting to the one turned on gives a single new layout.
    // The box is set before relayout(), which reads it.
    auto tileChoice = [this](QRadioButton* radio, double mm) {
        connect(radio, &QRadioButton::toggled, this, [this, mm](bool on) {
            if (!on) return;
            tileSize_->setValue(float(mm));
            relayout();
        });
    };
    tileChoice(small_, kSmallTileMm);
    tileChoice(medium_, kMediumTileMm);
    tileChoice(large_, kLargeTileMm);
    // Choosing Letter again puts the standard width back in place of a typed one.
    connect(letter_, &QRadioButton::toggled, this, [this](bool on) {
        if (!on) return;
        pageWidth_->setValue(float(kLetterPageMm));
    pageWidth_->setMaxValue(10000);
        relayout();
    });
    connect(roll_, &QRadioButton::toggled, this, [this](bool on) {
        if (!on) return;
        // The roll's width comes from the page width the run was started with, converted at each
        // choice.
        pageWidth_->setValue(float(RollWidthMm(run_.toolPageWidth)));
        relayout();
    });
    // One handler serves the three boxes, since relayout() reads them all again and need not know
    // which one changed.
    for (MetricNumberBox* box : {tileSize_, gapSize_, pageWidth_})
        box->onValidEntry = [this](MetricNumberBox&) { relayout(); };
    connect(includeHeader_, &QCheckBox::toggled, this, [this] { relayout(); });
    connect(paste, &QPushButton::clicked, this, [this] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // The clipboard may have no data object at all, so the pointer is tested before it is
        // asked for an image.
        if (!data || !data->hasImage()) {
            run_.ui.messageBox("Clipboard does not contain a valid graphic!", "Print GMA Samples", MessageButtons::Ok,
                               MessageIcon::Warning);
            return;
        }
        setHeader(qvariant_cast<QImage>(data->imageData()));
    });
    connect(load, &QPushButton::clicked, this, [this] {
        QString file = QFileDialog::getOpenFileName(this, "Select Header Bitmap (240 x 120 pixels)", QString(),
                                                    "Pictures (*.bmp *.png *.jpg *.jpeg)");
        // The name is empty when the user cancels; the current header then stays.
        if (!file.isEmpty()) setHeader(QImage(file));
    });
    connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setImage(headerBox_->image); });
    connect(edit, &QPushButton::clicked, this, [this] {
        // The desktop's picture editor works on a file of its own name (kept for
        // the editor to write back); the result comes back by "Load...".
        QTemporaryFile file(QDir::tempPath() + "/vezezu-header-XXXXXX.png");
        file.setAutoRemove(false);
        if (!file.open() || !headerBox_->image.save(&file, "PNG")) return;
        // Closing writes out buffered data, so the editor finds a complete file when it opens it
        // by name.
        file.close();
        run_.shell.openDocument(file.fileName().toStdString());
    });
    connect(printButton, &QPushButton::clicked, this, [this] { printSheet(); });

    // A new QImage has undefined pixels, hence the fill. It gives header_ and the box a valid
    // picture before anything is pasted or loaded, so Copy, Edit and a print with the header
    // switched on have something to work with.
    QImage blank(kHeaderWidth, kHeaderHeight, QImage::Format_RGB32);
    blank.fill(Qt::white);
    setHeader(blank);
    // Fills layout_, the totals and the drawing for the starting values, without the beep that
    // would sound as the wizard opens.
    relayout(false);
    showPage(0);
}

int SamplePrintWizard::page() const { return pages_->currentIndex(); }

// Expects a page within the stack, which next() and back() ensure. With five pages, page 0
// disables Back and page 4 disables Next, as 4 < 4 is false.
void SamplePrintWizard::showPage(int page) {
    pages_->setCurrentIndex(page);
    backButton_->setEnabled(page > 0);
    nextButton_->setEnabled(page < pages_->count() - 1);
}

// Checks the bound itself, so a call that does not come from the button cannot run past the last
// page either.
void SamplePrintWizard::next() {
    if (page() < pages_->count() - 1) showPage(page() + 1);
}
void SamplePrintWizard::back() {
    if (page() > 0) showPage(page() - 1);
}

// In millimetres, whichever unit the box shows.
double SamplePrintWizard::tileMm() const { return tileSize_->value(); }

// The proportions are given up so that any picture ends at exactly kHeaderWidth x kHeaderHeight.
// header_ is what gets printed and the box's image is what is shown and copied, so the two are set
// together.
void SamplePrintWizard::setHeader(const QImage& picture) {
    header_ = picture.scaled(kHeaderWidth, kHeaderHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
    headerBox_->image = header_;
    headerBox_->update();
}

// Computes the whole layout anew from the proof picture's size, the controls and the number of
// records. The drawing comes after the assignment to layout_ because it reads it.
void SamplePrintWizard::relayout(bool beep) {
    const SoftProofStore& proof = run_.engine.softProof();
    layout_ = LayoutSamples(proof.width(), proof.height(), tileMm(), gapSize_->value(), pageWidth_->value(),
                            includeHeader_->isChecked(), int(run_.records.size()));
    totalWidth_->setValue(float(layout_.totalWidthMm()));
    totalHeight_->setValue(float(layout_.totalHeightMm()));
    arrangement_->setText(QString::fromStdString(layout_.arrangement()));
    drawLayout();
    if (beep) run_.ui.beep();
}

// Sketches the sheet to scale: one white, crossed box for each record.
void SamplePrintWizard::drawLayout() {
    QImage& image = layoutBox_->image;
    image.fill(QColor(200, 200, 200));  // the page's width across the box
    // Requested before the early return too, so that an old drawing gives way to the plain grey
    // when there is no usable layout.
    layoutBox_->update();
    // The scale below divides by the page width.
    if (layout_.pageWidth <= 0) return;
    QPainter painter(&image);
    // Image pixels per layout unit, used for both directions to keep the proportions. With an
    // image 160 wide and a page width of 1600, k is 0.1; tiles of 500 with a gap of 100 then put
    // the second column at 60 to 110.
    const double k = double(image.width()) / layout_.pageWidth;
    const int a = layout_.tileWidth, h = layout_.tileHeight, d = layout_.gap;
    const int n = int(run_.records.size());
    for (int r = 0; r < layout_.rows; ++r)
        for (int c = 0; c < layout_.columns; ++c) {
            // The last row may be partly filled: 7 records in 3 columns leave the cells with index
            // 7 and 8 empty.
            if (c + r * layout_.columns >= n) continue;
            // Both corners are scaled from the exact layout position and rounded last, so rounding
            // errors do not add up from column to column.
            QRect tile(QPoint(int(c * (a + d) * k), int(r * (h + d) * k)),
                       QPoint(int((c * (a + d) + a) * k), int((r * (h + d) + h) * k)));
            painter.setPen(Qt::black);
            painter.setBrush(Qt::white);
            painter.drawRect(tile);
            painter.setPen(Qt::red);
            // Drawn in by 2 pixels to keep the red cross off the black outline.
            QRect inner = tile.adjusted(2, 2, -2, -2);
            painter.drawLine(inner.topLeft(), inner.bottomRight());
            painter.drawLine(inner.topRight(), inner.bottomLeft());
        }
    layoutBox_->update();
}

// Composes the sheet from the last layout, prints it, puts it on the clipboard and closes the
// wizard. A layout without area returns quietly and leaves the wizard open.
void SamplePrintWizard::printSheet() {
    if (layout_.totalWidth <= 0 || layout_.totalHeight <= 0) return;
    // Declared outside the condition because job.header points into it until the sheet is
    // composed. When the header is switched off it stays empty and the job gets a null header.
    Bitmap headerBitmap;
    if (includeHeader_->isChecked()) headerBitmap = fromQImage(header_);
    SampleSheetJob job;
    job.layout = layout_;
    job.records = run_.records;
    // For a file "a.gmw" the title starts with "[a]", followed by today's date in the short form
    // of the user's locale.
    const std::string stem = std::filesystem::path(run_.fileName).stem().string();
    job.title = "[" + stem + "]  " + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
    job.header = headerBitmap ? &headerBitmap.raw() : nullptr;
    // Called back while the sheet is composed, with integer percent: 3 of 8 shows 37.
    job.progress = [this](int done, int count) {
        progressLabel_->setText(QString("Generating: %1/%2").arg(done).arg(count));
        progress_->setValue(done * 100 / count);
        // The sheet is composed in this thread, so the label and bar would not repaint without it.
        QApplication::processEvents();
    };
    Bitmap sheet;
    // Override cursors stack up, so this one needs exactly one restore: in the handler on failure,
    // or after the try block on success.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    progress_->setValue(0);
    try {
        sheet = ComposeSampleSheet(run_.engine, job, MakeLabelMaker(run_.engine, &text_));
    } catch (const BitmapError&) {
        QApplication::restoreOverrideCursor();
        run_.ui.messageBox("Unable to generate preview!", "Print GMA Samples", MessageButtons::Ok, MessageIcon::Error);
        // The wizard stays open, so the user can choose other sizes and print again.
        return;
    }
    QApplication::restoreOverrideCursor();
    progressLabel_->clear();
    progress_->setValue(0);
    const double resolution = SampleResolution(layout_, tileMm());
    // The bitmap's address is passed as an integer and belongs to the local sheet, so it is valid
    // until printSheet() returns. The resolution is the same in both directions; an empty callback
    // is skipped and the clipboard still gets the sheet.
    if (tileMm() != 0 && run_.print)
        run_.print(kActionPrintBitmap, reinterpret_cast<intptr_t>(&sheet.raw()), nint(resolution), nint(resolution));
    QApplication::clipboard()->setImage(toQImage(sheet.raw()));
    raise();
    run_.ui.messageBox("Samples Printed.\rYou can retrieve the sample windows by\rloading the GMW file into the window list.",
                       "Print GMA Samples", MessageButtons::Ok, MessageIcon::Information);
    // Reached after a composed sheet, and makes exec() return Accepted.
    accept();
}

// Blocks until the wizard closes. True when printSheet() came through to accept(); Cancel gives
// false, even after a failed attempt to print.
bool runSamplePrintWizard(QWidget* parent, SamplePrintRun run) {
    SamplePrintWizard wizard(std::move(run), parent);
    return wizard.exec() == QDialog::Accepted;
}

}  // namespace vz
