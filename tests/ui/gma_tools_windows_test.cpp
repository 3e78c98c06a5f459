// The gamut-mapping tools' windows on the sample profile: the editor's commands
// through its controls, the window list and its files, the colour chart and the
// sample print wizard printing through a recording host action callback.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <deque>
#include <fstream>

#include "colour/gma_section.h"
#include "gma/colour_chart.h"
#include "gma/gma_editor_commands.h"
#include "platform/ini_file.h"
#include "support/temp_folder.h"
#include "ui/colour_chart_window.h"
#include "ui/gma_editor_window.h"
#include "ui/gma_window_colour_graph.h"
#include "ui/gma_window_list.h"
#include "ui/metric_number_box.h"
#include "ui/qt_test_support.h"
#include "ui/sample_print_wizard.h"

namespace vz {
namespace {

// Drives the gamut-mapping tool windows through their real widgets and checks what they leave
// behind: the engine's working record, files on disk, window positions and recorded requests. Each
// test starts from a fixture that copies the sample profile into a temporary folder, loads it into
// an engine and builds a soft proof from a drawn picture. Questions, prints and program launches
// end in recorders instead of dialogs, printers or desktop programs. A test therefore queues its
// answers before the click that asks for them and reads the recorded calls afterwards. The last
// part checks the text drawing and chart title pixel by pixel, and then walks the sample wizard
// page by page.
const char* kProfile = "VEZEZU_SOL_CMYK_NORMAL";

// Questions take prepared answers and inputs (else the safe answer, or Cancel).
class ToolInteraction final : public SilentInteraction {
public:
    // Answers are used up front to back, one for each question. Tests assign the whole queue just
    // before a click, which also drops leftovers from an earlier step.
    std::deque<MessageAnswer> answers;
    std::deque<std::string> inputs;
    // Both lists grow for the whole test and are not cleared between steps, so checks look at
    // back() for the latest text or compare sizes before and after.
    std::vector<std::string> messages, prompts;
    int beeps = 0;
    // The text is recorded before the answer is chosen, so a question answered by default still
    // shows up in messages. With an empty queue the answer depends on the buttons offered.
    MessageAnswer messageBox(std::string_view text, std::string_view, MessageButtons buttons, MessageIcon) override {
        messages.emplace_back(text);
        if (answers.empty()) return safeAnswer(buttons);
        MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // An empty queue returns nullopt, which stands for Cancel. A command that prompts more often
    // than the test has queued replies is thus cancelled at the first unanswered prompt instead of
    // hanging.
    std::optional<std::string> inputBox(std::string_view, std::string_view prompt, std::string_view) override {
        prompts.emplace_back(prompt);
        if (inputs.empty()) return std::nullopt;
        std::string v = inputs.front();
        inputs.pop_front();
        return v;
    }
    void beep() override { ++beeps; }
};

// What action 2 was asked to print: a copy of the bitmap and its resolution.
struct RecordingPrinter {
    // Only the size and two pixels of the bitmap are kept, enough to tell the sheet's layout and
    // its background encoding without holding the pixels.
    struct Print {
        int32_t action, x, y;
        int width, height;
        std::vector<PixelColour> samples;  // top left, centre
    };
    std::vector<Print> prints;
    // The lambda holds a pointer to this recorder, so the recorder must outlive every window given
    // the callback. The fixture owns it, while the windows are locals of the test bodies.
    HostActionCallback callback() {
        return [this](int32_t action, intptr_t bitmap, int32_t x, int32_t y) {
            // The host interface passes the bitmap as an integer that carries its address.
            // Everything needed is read during the call, so nothing here relies on the bitmap
            // living on after it.
            const VzBitmap& b = *reinterpret_cast<const VzBitmap*>(bitmap);
            prints.push_back({action, x, y, b.width, b.height,
                              {pixelAt(b, 0, 0), pixelAt(b, b.width / 2, b.height / 2)}});
        };
    }
};

// Draws a 24-bit gradient: the first channel rises with x, the second with y and the third falls
// with x, so the picture covers many different colours. With w = 320 the last column has 319 * 255
// / 320 = 254 in the first channel and 1 in the third.
Bitmap picture(int w, int h) {
    Bitmap p(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setPixel(p.raw(), x, y, {uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t(255 - x * 255 / w), 0});
    return p;
}

// Fixture shared by the tests below. The temporary folder is the first member, so it is destroyed
// last, after the engine and the recorders. The engine is a pointer because it can only be built
// once SetUp has filled that folder.
struct GmaTools : ::testing::Test {
    test::TempFolder dir;
    std::unique_ptr<ColourEngine> engine;
    ToolInteraction ui;
    RecordingShell shell;
    RecordingPrinter printer;
    std::filesystem::path profile;

    void SetUp() override {
        test::startQt();
        std::filesystem::create_directories(dir / "Profiles");
        const char* build = std::getenv("VZ_BUILD_DIR");
        // A failed assertion in SetUp makes the test framework skip the test body, so no test goes
        // on to use a null engine.
        ASSERT_NE(build, nullptr);
        // Tests write to the profile, so they work on a copy and leave the one in the build folder
        // as it was.
        for (const char* ext : {".icc", ".LUT"})
            std::filesystem::copy_file(std::filesystem::path(build) / "bin" / "Profiles" / (std::string(kProfile) + ext),
                                       dir / "Profiles" / (std::string(kProfile) + ext));
        profile = dir / "Profiles" / (std::string(kProfile) + ".icc");
        engine = std::make_unique<ColourEngine>(dir.path());
        engine->LoadProfile(profile.string(), false, 0);
        // The sample wizard's numbers rest on this size: its tiles are 320 pixels wide and hold
        // 240 rows of picture.
        engine->BuildSoftProof(picture(320, 240).raw(), 500);
    }
    // Hands out references to the fixture's engine and recorders, so it may be called only after
    // SetUp, and the fixture must outlive the editor.
    GmaEditorContext editorContext() { return {*engine, ui, shell, profile.string(), std::nullopt}; }
    // Returns the image by value, so a later repaint of the plot does not alter what the caller
    // compares.
    QImage plotOf(QWidget& w, const char* name) { return test::child<ImageBox>(w, name)->image; }
};

TEST_F(GmaTools, EditorCommandsActOnTheWorkingRecordAndTheProfile) {
    GmaEditorWindow editor(editorContext());
    editor.show();
    QApplication::processEvents();
    EXPECT_EQ(editor.windowTitle(), "Gamut Mapping Editor V1.0");
    EXPECT_EQ(test::child<QPushButton>(editor, "LABEL_PROFILE")->text().toStdString(), profile.string());
    EXPECT_FALSE(test::child<QPushButton>(editor, "makeGamut")->isEnabled());

    // "?" with f = 0 and d = 8: every band is the single lightness Jd + 8.
    ui.inputs = {"0", "8"};
    test::child<QPushButton>(editor, "band")->click();
    // The band is stored as a scaled lightness, 50 * params[2] + 50. If jd were 20, the target
    // would be 28 and params[2] would be (28 - 50) / 50 = -0.44. The first reply, f = 0, must come
    // back as params[1].
    const double jd = engine->mapper().jd;
    for (const GmaHueEntry& hue : engine->workingGma().hues) {
        EXPECT_NEAR(50 * hue.params[2] + 50, jd + 8, 1e-9);
        EXPECT_EQ(hue.params[1], 0.0);
    }
    // A non-number changes nothing.
    const GmaRecord before = engine->workingGma();
    ui.inputs = {"lots"};
    test::child<QPushButton>(editor, "ls")->click();
    EXPECT_EQ(engine->workingGma(), before);

    // The step buttons with no node selected do nothing; a press away from the nodes selects none.
    QTest::mouseClick(test::child<ImageBox>(editor, "P1"), Qt::LeftButton, {}, QPoint(100, 10));
    test::child<QPushButton>(editor, "stepUp")->click();
    EXPECT_EQ(engine->workingGma(), before);
    // Press on Red's node (27 degrees, value 0 of the hue shift), then step it.
    QTest::mouseClick(test::child<ImageBox>(editor, "P1"), Qt::LeftButton, {}, QPoint(27, HueCurveY(before.hues[1].params[0])));
    test::child<QPushButton>(editor, "stepUp")->click();
    EXPECT_NEAR(engine->workingGma().hues[1].params[0], before.hues[1].params[0] + 0.01, 1e-12);
    EXPECT_NE(test::child<QPlainTextEdit>(editor, "Memo1")->toPlainText().indexOf("INK-RW"), -1);  // INSPECT ran

    test::child<QPushButton>(editor, "copyToClipboard")->click();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), GmaTextForm(engine->workingGma()));

    // Write: No leaves the profile alone, Yes writes the section named.
    const std::string profileText = [&] { std::ifstream in(profile); return std::string(std::istreambuf_iterator<char>(in), {}); }();
    test::child<QLineEdit>(editor, "EDITDESC")->setText("Mine");
    test::child<QComboBox>(editor, "COMBOSECTION")->setCurrentText("GMA_7");
    ui.answers = {MessageAnswer::No};
    test::child<QPushButton>(editor, "writeToProfile")->click();
    EXPECT_EQ(ui.messages.back(), "Write GMA to Profile?");
    { std::ifstream in(profile); EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), profileText); }
    ui.answers = {MessageAnswer::Yes};
    test::child<QPushButton>(editor, "writeToProfile")->click();
    // The IniFile is built after the click and so reads what is on disk now.
    EXPECT_EQ(IniFile(profile).readString("GMA_7", "DESC", ""), "Mine");

    // A right-button press on "Ac" reads GMA_1 and writes nothing.
    const std::size_t asked = ui.messages.size();
    QTest::mouseClick(test::child<QPushButton>(editor, "ac"), Qt::RightButton);
    EXPECT_EQ(test::child<QComboBox>(editor, "COMBOSECTION")->currentText(), "GMA_1");
    GmaRecord gma1;
    ReadGmaSection(gma1, "GMA_1", IniFile(profile));
    EXPECT_EQ(engine->workingGma().desc, gma1.desc);
    EXPECT_EQ(ui.messages.size(), asked);

    // K Clip shows its construction instead of the yellow band.
    test::child<QComboBox>(editor, "COMBOMETHOD")->setCurrentIndex(0);
    // Choosing the index a combo box already has emits no change signal, so the plot is painted
    // explicitly to be sure the count below sees method 0.
    editor.paintJcPlot();
    // Counts the pure yellow pixels of the plot at the time of the call; it fetches the plot anew
    // each time, so it follows every change of method.
    auto yellow = [&] {
        int n = 0;
        QImage plot = plotOf(editor, "P2");
        for (int y = 0; y < plot.height(); ++y)
            for (int x = 0; x < plot.width(); ++x) n += plot.pixel(x, y) == qRgb(255, 255, 0);
        return n;
    };
    const int band = yellow();
    test::child<QComboBox>(editor, "COMBOMETHOD")->setCurrentIndex(1);
    EXPECT_EQ(engine->workingGma().method, 1);
    EXPECT_EQ(yellow(), 0);
    test::child<QComboBox>(editor, "COMBOMETHOD")->setCurrentIndex(0);
    EXPECT_GT(band + yellow(), 0);

    // "Edit Current" opens the profile in the desktop's text editor.
    for (QAction* a : editor.findChildren<QAction*>())
        if (a->text() == "Edit Current") a->trigger();
    // The recording shell notes the request and starts nothing. Were the menu action renamed, the
    // loop above would trigger nothing and this would fail with an empty list.
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0], (RecordingShell::Request{"open", {profile.string()}}));

    test::child<QCheckBox>(editor, "drawPreview")->setChecked(true);
    // Probes a strong red with the preview drawing on, so that the saved screen shows both.
    editor.probe(QColor(220, 40, 40));
    test::saveScreen(editor, "gma_editor");
}

TEST_F(GmaTools, WindowListSavesVisibleWindowsAndReadsThemBack) {
    GmaWindowList list(*engine, ui, dir.path(), {});
    list.resize(900, 600);
    list.show();
    QApplication::processEvents();
    const GmaRecord working = engine->workingGma();
    GmaRecord original = working;
    // The method value is what marks a window as the original, and it is also what the file
    // stores. That is how the window is recognised after reading back.
    original.method = kOriginalWindowMethod;
    GmaRecord vivid = working, hidden = working;
    vivid.desc = "Vivid";
    vivid.global[3] = 0.7;
    hidden.desc = "Hidden";
    // The original's picture is rendered with false and the two mapped ones with true, in step
    // with their records.
    list.addWindow(original, "Original", list.renderWith(original, false), false);
    list.addWindow(vivid, vivid.desc, list.renderWith(vivid, true), false);
    GmaWindow* closed = list.addWindow(hidden, hidden.desc, list.renderWith(hidden, true), true);
    // Each added window moves the cascade on by 18 pixels: 3 * 18 = 54.
    EXPECT_EQ(list.cascadeOffset(), 54);
    EXPECT_EQ(test::child<QLabel>(list, "items")->text(), "Items: 3");
    // Closes the third window before saving, so the file must hold 2 of the 3 added. The pointer
    // is not used again after this click.
    test::child<QToolButton>(*closed, "close")->click();
    EXPECT_FALSE(test::child<QToolButton>(*list.windows()[0], "edit")->isEnabled());

    const std::filesystem::path file = dir / "set.gmw";
    list.saveWindows(file);
    EXPECT_EQ(IniFile(file).readInteger("GMA WINDOWS", "COUNT", -1), 2);
    // The file keeps the profile's bare file name without its folder; reading compares against it
    // to tell whether the windows belong to another profile.
    EXPECT_EQ(IniFile(file).readString("GMA WINDOWS", "PROFILENAME", ""), std::string(kProfile) + ".icc");

    list.readWindows(file);
    // Reading replaces the windows shown instead of adding to them, otherwise there would be more
    // than 2. The size is asserted because the lines below index into the list.
    ASSERT_EQ(list.windows().size(), 2u);
    EXPECT_EQ(list.windows()[0]->record().method, kOriginalWindowMethod);
    EXPECT_EQ(list.windows()[1]->title(), "Vivid");
    EXPECT_TRUE(list.windows()[1]->smallView());
    EXPECT_EQ(engine->workingGma(), working);  // the working record is as before the read
    EXPECT_EQ(list.windows()[0]->pos(), QPoint(0, 0));  // tiled
    // Tiling puts the second window directly to the right of the first, so its x is the first
    // one's width.
    EXPECT_EQ(list.windows()[1]->pos(), QPoint(list.windows()[0]->width(), 0));

    // A file without windows warns and keeps those shown; one for another profile is read after the error.
    WriteGmaWindowFile(dir / "none.gmw", {}, "X.icc");
    list.readWindows(dir / "none.gmw");
    EXPECT_EQ(ui.messages.back(), "This file does not contain any GMA Windows");
    EXPECT_EQ(list.windows().size(), 2u);
    WriteGmaWindowFile(dir / "other.gmw", {vivid}, "Other.icc");
    list.readWindows(dir / "other.gmw");
    // rfind with position 0 can match only at the start, so this is a test for a prefix; the rest
    // of the message is left open.
    EXPECT_EQ(ui.messages.back().rfind("These GMA Windows where created for a different profile!", 0), 0u);
    EXPECT_EQ(list.windows().size(), 1u);

    // Without a preview behind the list its commands are not offered; with one they reach it.
    EXPECT_FALSE(list.findChild<QAction*>("printSamples")->isEnabled());
    int printed = 0;
    // Only one hook is set. Its command becomes available while addAllPresets stays disabled, so
    // each of these commands depends on its own hook.
    GmaWindowListHooks hooks;
    hooks.printSamples = [&] { ++printed; };
    GmaWindowList withPreview(*engine, ui, dir.path(), hooks);
    withPreview.findChild<QAction*>("printSamples")->trigger();
    EXPECT_EQ(printed, 1);
    EXPECT_FALSE(withPreview.findChild<QAction*>("addAllPresets")->isEnabled());

    list.switchViews(false);
    // Reads the saved pair again, since the list was left with the single window of the other
    // profile.
    list.readWindows(file);
    test::saveScreen(list, "gma_window_list");
    // Closing all windows asks first, and without a queued Yes the safe answer would be taken. The
    // second call finds an empty list and reports that instead.
    ui.answers = {MessageAnswer::Yes};
    list.closeAllWindows();
    EXPECT_TRUE(list.windows().empty());
    list.closeAllWindows();
    EXPECT_EQ(ui.messages.back(), "No Windows to Close!");

    ColourGraphWindow graph(*engine);
    graph.setSelectedNode(7);
    graph.show();
    test::saveScreen(graph, "gma_colour_graph");
}

TEST_F(GmaTools, ClearingTheWindowsStartsTheCascadeAgain) {
    // What the preview's "Clear current Windows first?" does: the list is as new.
    GmaWindowList list(*engine, ui, dir.path(), {});
    list.resize(900, 600);
    // A plain grey picture will do, as this test looks only at positions, counts and the state of
    // a command.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    const GmaRecord record = engine->workingGma();
    // The position is copied at once because the window itself is destroyed further down.
    const QPoint firstOnANewList = list.addWindow(record, "A", picture, true)->pos();
    list.addWindow(record, "B", picture, true);
    list.addWindow(record, "C", picture, true);
    ASSERT_EQ(list.cascadeOffset(), 54);
    list.destroyAllWindows();
    EXPECT_EQ(list.cascadeOffset(), 0);
    EXPECT_EQ(test::child<QLabel>(list, "items")->text(), "Items: 0");
    EXPECT_FALSE(list.findChild<QAction*>("saveWindows")->isEnabled());
    // Clearing must reset the offset as well as remove the windows; otherwise D would open 54
    // pixels along the cascade instead of where A did.
    EXPECT_EQ(list.addWindow(record, "D", picture, true)->pos(), firstOnANewList);
}

TEST_F(GmaTools, ColourChartPrintsInLabAndSavesItsList) {
    ColourChartWindow chart(*engine, ui, printer.callback(), dir.path());
    // Setting the hue must also move the selection in the list of standard colours: 27 is Red's
    // hue.
    chart.setHue(27);
    EXPECT_EQ(test::child<QListWidget>(chart, "standardColours")->currentItem()->text(), "Red");
    EXPECT_NE(test::child<QLabel>(chart, "status")->text().indexOf("Red (27)  Cusp C*="), -1);
    chart.show();
    test::saveScreen(chart, "colour_chart_window");

    ui.inputs = {"MyRed"};
    // Printing asks for one name and then puts questions, for which two Yes answers are queued.
    ui.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    chart.print();
    EXPECT_EQ(ui.prompts.size(), 1u);
    ASSERT_EQ(printer.prints.size(), 1u);
    EXPECT_EQ(printer.prints[0].action, 2);
    EXPECT_EQ(printer.prints[0].x, 100);
    EXPECT_EQ(printer.prints[0].width, kChartPrintWidth);
    EXPECT_EQ(printer.prints[0].height, kChartPrintHeight);
    // The top left pixel is bare page, so finding the L*a*b* white there shows that the sheet was
    // encoded in L*a*b* and not in RGB.
    EXPECT_EQ(printer.prints[0].samples[0], kLabWhite);
    std::ifstream list(ColourChartFile(dir.path(), "MyRed"));
    std::string line;
    int lines = 0;
    while (std::getline(list, line)) ++lines;
    // A list that was not written cannot be opened, which leaves the count at 0 and fails here.
    EXPECT_EQ(lines, 323);

    // No name: nothing printed.
    chart.print();
    // The queue of names is empty by now, so the prompt returns Cancel and the count stays at the
    // one earlier print.
    EXPECT_EQ(printer.prints.size(), 1u);
}

TEST_F(GmaTools, SmallTextKeepsItsStrokesInBothEncodings) {
    // The chart's captions at the window's size: 11 pixels high.
    QtTextPainter text;
    const char* caption = "Kestrawyn ColorChart: Red (27)";
    QImage reference(300, 20, QImage::Format_RGB32);
    reference.fill(Qt::white);
    {
        QPainter painter(&reference);
        QFont font("Arial");
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // QPainter takes the baseline as y, while the painter under test is given the top of the
        // text. Adding the ascent to 2 puts both captions on the same rows.
        painter.drawText(2, 2 + QFontMetrics(font).ascent(), caption);
    }
    // Sums how far each pixel is from white: a white pixel adds 0, a black one 255 and a
    // half-blended one about 127. Strokes that are lost or thickened both move the sum.
    auto darkness = [](const QImage& image) {
        int64_t sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) sum += 255 - qBlue(image.pixel(x, y));
        return sum;
    };
    // Each bitmap is first filled with the white of its own encoding, since blended edges mix the
    // text colour with what lies beneath.
    Bitmap rgb(300, 20, 24), lab(300, 20, 24);
    fillBitmap(rgb.raw(), {255, 255, 255, 0});
    fillBitmap(lab.raw(), kLabWhite);
    text.drawText(rgb.raw(), 2, 2, caption, "Arial", 11, {0, 0, 0, 0});
    text.drawText(lab.raw(), 2, 2, caption, "Arial", 11, kLabBlack);
    // As much ink as Qt's own rendering, edges blended rather than cut off.
    EXPECT_NEAR(double(darkness(toQImage(rgb.raw()))), double(darkness(reference)), 0.02 * double(darkness(reference)));
    int edges = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 300; ++x) {
            const PixelColour p = pixelAt(lab.raw(), x, y);
            EXPECT_EQ(p.green, 128);  // grey stays grey in L*a*b*
            EXPECT_EQ(p.red, 128);
            // In the L*a*b* bitmap the other two channels stay at the neutral 128, so blue carries
            // the lightness. Values strictly between 0 and 255 are blended edge pixels.
            edges += p.blue > 0 && p.blue < 255;
        }
    EXPECT_GT(edges, 50);
}

TEST_F(GmaTools, ChartTitleStaysWithinThePage) {
    // The printed chart's title keeps the left margin on the right, a long name
    // shrunk and cut rather than running off the page.
    QtTextPainter text;
    // These must follow the chart's own measures. The integer divisions run left to right: with b
    // = 100, 700 / 8 = 87, 87 * 2 = 174 and 174 / 3 = 58.
    const int b = kChartPrintWidth / 17, fontHeight = b * 7 / 8 * 2 / 3;
    const std::string longName = std::string(kProfile) + "_Red_(27)_with_a_very_long_description_of_the_job";
    std::string wide;
    // Makes 80 wide letters that take two bytes each in UTF-8, so the byte count, 160, is no guide
    // to the number of letters when the title is cut.
    for (int i = 0; i < 40; ++i) wide += "\u00c4\u00d6";
    for (const std::string& name : {std::string("Red"), longName, wide}) {
        SCOPED_TRACE(name);
        // Drawn in RGB so that red below 128 means dark ink. In L*a*b* a grey pixel has red at 128
        // whatever its lightness, and the scan below would not see it.
        ColourChart chart = DrawColourChart(engine->models(), engine->mapper().destination, engine->mapper().jd,
                                            kChartPrintWidth, kChartPrintHeight, name, ChartEncoding::Rgb, false, 27,
                                            &text);
        // The title's band above the column numbers: its leftmost and rightmost ink.
        int left = kChartPrintWidth, right = -1;
        // Scans only the title's rows: with b = 100 and a font height of 58 these are the first 50
        // + 29 = 79. If no ink is found, right stays at -1 and the width checks below fail.
        for (int y = 0; y < b / 2 + fontHeight / 2; ++y)
            for (int x = 0; x < kChartPrintWidth; ++x)
                if (pixelAt(chart.bitmap.raw(), x, y).red < 128) left = std::min(left, x), right = std::max(right, x);
        EXPECT_GE(left, b);
        // The title may reach the right margin, which is as wide as the left one, with one pixel
        // of tolerance.
        EXPECT_LE(right, kChartPrintWidth - b + 1);
        const int fullWidth = text.textWidth("Kestrawyn ColorChart: " + name, "Arial", fontHeight);
        // The unshrunk width decides which rule applies. A title that fits between the two margins
        // must keep its full width to within 8 pixels, so shrinking it needlessly fails too.
        if (fullWidth <= kChartPrintWidth - 2 * b)
            EXPECT_GE(right - left, fullWidth - 8);  // a title that fits is drawn as it is
        else
            EXPECT_GE(right, kChartPrintWidth - 2 * b);  // a long one still uses the width
    }
}

TEST_F(GmaTools, SampleWizardLaysOutAndPrintsTheSheet) {
    GmaRecord a = engine->workingGma(), b = a, c = a, d = a;
    a.desc = "A", b.desc = "B", c.desc = "C", d.desc = "D";
    SamplePrintWizard wizard({*engine, ui, shell, printer.callback(), {a, b, c, d}, "/tmp/samples.gmw", 0, dir.path()});
    wizard.show();
    QApplication::processEvents();
    EXPECT_EQ(wizard.windowTitle(), "Print GMA Samples (samples.gmw)");
    EXPECT_FALSE(test::child<QPushButton>(wizard, "back")->isEnabled());
    EXPECT_EQ(wizard.layout().arrangement(), "4 x 1 tiles.");
    // Four tiles of 320 pixels and three gaps of 160 between them: 1280 + 480 = 1760. The gap is
    // 160 because half an inch is half of a tile one inch wide.
    EXPECT_EQ(wizard.layout().totalWidth, 1760);
    test::saveScreen(wizard, "sample_print_wizard_page0");
    wizard.next();

    // The lengths are typed in inches (or any unit) and lay the sheet out anew.
    auto* tile = test::child<MetricNumberBox>(wizard, "mmtilesize");
    auto* gap = test::child<MetricNumberBox>(wizard, "mmgapsize");
    EXPECT_EQ(tile->text(), "1.000 in");
    EXPECT_EQ(gap->text(), "0.500 in");
    // Types as a user would: the old text is selected so that the keys replace it, and Return
    // commits the entry.
    auto type = [&](MetricNumberBox* box, const char* text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    };
    const int beeps = ui.beeps;
    type(tile, "2");  // 2 inches: tiles of 320 pixels now span 50.8 mm
    EXPECT_FLOAT_EQ(tile->value(), 50.8f);
    EXPECT_NEAR(wizard.layout().mmPerPixel, 50.8 / 320, 1e-6);
    // The tile keeps its 320 pixels but now spans 2 inches, so an inch is 160 pixels and the
    // unchanged half-inch gap shrinks to 80.
    EXPECT_EQ(wizard.layout().gap, 80);
    type(gap, "25.4 mm");
    EXPECT_EQ(gap->text(), "1.000 in");
    // 25.4 mm is one inch, which is 160 pixels while the tile is 2 inches wide.
    EXPECT_EQ(wizard.layout().gap, 160);
    EXPECT_EQ(ui.beeps, beeps + 2);
    test::saveScreen(wizard, "sample_print_wizard_size");
    // Checking a radio button that is already checked emits no signal. Going by way of "medium"
    // makes "small" a real change that resets the tile to one inch.
    test::child<QRadioButton>(wizard, "medium")->setChecked(true);
    test::child<QRadioButton>(wizard, "small")->setChecked(true);
    EXPECT_EQ(tile->text(), "1.000 in");
    type(gap, "0.5");
    EXPECT_EQ(wizard.layout().gap, 160);
    // A negative gap or a tile of nothing is refused with a beep; the lengths stay.
    const int refused = ui.beeps;
    for (MetricNumberBox* box : {gap, tile}) {
        const float before = box->value();
        type(box, box == gap ? "-0.5" : "0");
        EXPECT_FLOAT_EQ(box->value(), before);
    }
    EXPECT_EQ(wizard.layout().gap, 160);
    EXPECT_EQ(ui.beeps, refused);  // no new layout
    wizard.next();
    test::saveScreen(wizard, "sample_print_wizard_header");
    // "Edit" hands the header to the desktop's picture editor as a file.
    test::child<QPushButton>(wizard, "editHeader")->click();
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].program, "open");
    EXPECT_EQ(QImage(QString::fromStdString(shell.requests[0].arguments[0])).size(), QSize(240, 120));
    // The header file is handed over for editing and not removed by the wizard at this point, so
    // the test deletes it once its size is checked.
    std::filesystem::remove(shell.requests[0].arguments[0]);
    // Including the header makes every tile 120 pixels taller.
    test::child<QCheckBox>(wizard, "includeHeader")->setChecked(true);
    EXPECT_EQ(wizard.layout().tileHeight, 240 + 40 + 120);
    test::child<QCheckBox>(wizard, "includeHeader")->setChecked(false);
    wizard.next();
    EXPECT_EQ(wizard.page(), 3);
    test::child<QRadioButton>(wizard, "roll")->setChecked(true);  // tool page width 0: a 1200 mm roll
    auto* page = test::child<MetricNumberBox>(wizard, "mmpagewidth");
    EXPECT_FLOAT_EQ(page->value(), 1200);
    // A page 2 inches wide takes one tile a row: 40 + 3 x (280 + 160) + 280 pixels high.
    type(page, "2");
    // Two inches are 640 pixels here, and two tiles with their gap need 320 + 160 + 320 = 800, so
    // only one fits in a row.
    EXPECT_EQ(wizard.layout().arrangement(), "1 x 4 tiles.");
    // The height of 1640 pixels at 320 to the inch is 5.125 inches, or 130.175 mm, shown rounded.
    EXPECT_EQ(test::child<MetricNumberBox>(wizard, "totalHeight")->text(), "130.2 mm");
    EXPECT_TRUE(test::child<MetricNumberBox>(wizard, "totalWidth")->isReadOnly());
    test::child<QRadioButton>(wizard, "letter")->setChecked(true);
    // 7.874 inches are 200 mm. The four tiles in a row need 1760 / 320 = 5.5 inches and fit again.
    EXPECT_EQ(page->text(), "7.874 in");
    EXPECT_EQ(test::child<QLabel>(wizard, "arrangement")->text(), "4 x 1 tiles.");
    test::saveScreen(wizard, "sample_print_wizard_layout");
    wizard.next();
    test::saveScreen(wizard, "sample_print_wizard_print");
    EXPECT_FALSE(test::child<QPushButton>(wizard, "next")->isEnabled());
    EXPECT_TRUE(test::child<QPushButton>(wizard, "back")->isEnabled());

    wizard.printSheet();
    ASSERT_EQ(printer.prints.size(), 1u);
    // The resolution is in pixels per inch: a tile of 320 pixels printed one inch wide.
    EXPECT_EQ(printer.prints[0].x, 320);
    EXPECT_EQ(printer.prints[0].y, 320);
    EXPECT_EQ(printer.prints[0].width, 1760);
    // A single row is the 40 pixels at the top plus one tile of 280: 240 of picture and 40 more,
    // the header being switched off again.
    EXPECT_EQ(printer.prints[0].height, 320);
    EXPECT_EQ(printer.prints[0].samples[0], kLabWhite);
    EXPECT_EQ(ui.messages.back(), "Samples Printed.\rYou can retrieve the sample windows by\rloading the GMW file into the window list.");
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace vz
