// From the soft-proof window into each of its tools and back, with the real
// windows behind its buttons: the window list and its windows, the colour
// graph, the GMA editor, the black generation editor and the sample print
// wizard printing through a recording host action callback.
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <fstream>

#include "gma/gma_window_list.h"
#include "gma/soft_proof_picture.h"
#include "plugin/black_generation_editor_model.h"
#include "support/temp_folder.h"
#include "ui/black_generation_editor.h"
#include "ui/gma_editor_window.h"
#include "ui/gma_tool_windows.h"
#include "ui/qt_test_support.h"
#include "ui/sample_print_wizard.h"
#include "ui/scripted_interaction.h"

namespace vz {
namespace {

// Runs `act` on the next modal window of type T once it is up (the soft-proof
// window itself is modal too).
template <typename T>
void onModal(std::function<void(T&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* modal = dynamic_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*modal);
        }
    });
    timer->start();
}

struct Print {
    int32_t action, x, y, width, height;
};

struct ToolWindowsTest : ::testing::Test {
    test::TempFolder dir;
    std::filesystem::path profile = dir / "VEZEZU_SOL_CMYK_NORMAL.icc";
    ColourEngine engine{dir.path()};
    test::ScriptedInteraction ui;
    RecordingShell shell;
    MonitorRecord monitor;
    MonitorFile monitorFile{dir / "Monitors.ini"};
    std::vector<Print> prints;
    std::optional<GmaPreviewSession> session;

    void SetUp() override {
        test::startQt();
        const char* build = std::getenv("VZ_BUILD_DIR");
        ASSERT_NE(build, nullptr);
        std::filesystem::copy_file(std::filesystem::path(build) / "bin" / "Profiles" / profile.filename(), profile);
        engine.LoadProfile(profile.string(), false, 0.0);
        Bitmap picture = softProofTestPicture();
        engine.BuildSoftProof(picture.raw(), 1000);
        session.emplace(GmaPreviewSession{engine, engine.workingGma(), ui, dir.path(), monitor, monitorFile, [] {},
                                          [this](int32_t action, intptr_t bitmap, int32_t x, int32_t y) {
                                              const VzBitmap& b = *reinterpret_cast<const VzBitmap*>(bitmap);
                                              prints.push_back({action, x, y, b.width, b.height});
                                          },
                                          1320000, 0});
    }
    static void press(QPushButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
        button->click();
        QApplication::processEvents();
    }
};

TEST_F(ToolWindowsTest, EveryButtonOpensItsWindowOnTheWorkingRecord) {
    GmaToolWindows tools(*session, shell);
    {
        GmaPreviewWindow window(*session, tools.hooks(), shell, {}, nullptr);
        tools.attach(window);
        window.show();

        // "Add" makes a window in the list it opens; "Original" one more, unmapped and not editable.
        const std::string desc = engine.workingGma().desc;
        press(test::child<QPushButton>(window, "buttonAdd"));
        ASSERT_NE(tools.windowList(), nullptr);
        EXPECT_TRUE(tools.windowList()->isVisible());
        press(test::child<QPushButton>(window, "buttonOriginal"));
        const std::vector<GmaWindow*>& windows = tools.windowList()->windows();
        ASSERT_EQ(windows.size(), 2u);
        EXPECT_EQ(windows[0]->title(), desc + " [0]");
        EXPECT_EQ(windows[0]->record(), engine.workingGma());
        EXPECT_TRUE(windows[1]->isOriginal());
        EXPECT_NE(windows[0]->picture(), windows[1]->picture());

        // A press on the first window's picture brings its record back, "Add" disabled.
        window.choosePreset(2);
        ASSERT_NE(engine.workingGma(), windows[0]->record());
        EXPECT_TRUE(window.addEnabled());
        QTest::mouseClick(test::child<QLabel>(*windows[0], "picture"), Qt::LeftButton);
        EXPECT_EQ(engine.workingGma(), windows[0]->record());
        EXPECT_EQ(window.resetCopy(), windows[0]->record());
        EXPECT_FALSE(window.addEnabled());

        // The graph opens at the picked colour's node and follows the next pick.
        window.selectColour({255, 255, 0});
        press(test::child<QPushButton>(window, "buttonGraph"));
        ColourGraphWindow* graph = tools.colourGraph();
        ASSERT_NE(graph, nullptr);
        EXPECT_TRUE(graph->isVisible());
        const QImage yellowNode = test::child<ImageBox>(*graph, "graph")->image;
        window.selectColour({0, 0, 255});
        EXPECT_NE(test::child<ImageBox>(*graph, "graph")->image, yellowNode);
        test::saveScreen(*graph, "gma_tools_colour_graph");
        test::saveScreen(*tools.windowList(), "gma_tools_window_list");

        // "Advanced": the editor on the working record; what it changed is the preview's record after it.
        ui.answers = {MessageAnswer::No};
        bool edited = false;
        onModal<GmaEditorWindow>([&](GmaEditorWindow& modal) {
            EXPECT_EQ(test::child<QScrollBar>(modal, "scroll2")->value(),
                      int(std::nearbyint(engine.workingGma().global[2] * 100)));
            test::child<QScrollBar>(modal, "scroll2")->setValue(37);
            test::saveScreen(modal, "gma_tools_editor");
            edited = true;
            modal.close();
        });
        press(test::child<QPushButton>(window, "buttonAdvanced"));
        EXPECT_TRUE(edited);
        EXPECT_DOUBLE_EQ(engine.workingGma().global[2], 0.37);
        EXPECT_EQ(test::child<QSlider>(window, "sliderContrast")->value(), 37);

        // "UCR / GCR": the black generation editor on the engine's settings.
        onModal<BlackGenerationEditor>([](BlackGenerationEditor& modal) {
            test::child<QDoubleSpinBox>(modal, "inkCoverage")->setValue(250);
            test::child<QPushButton>(modal, "accept")->click();
        });
        press(test::child<QPushButton>(window, "buttonUcr"));
        EXPECT_EQ(engine.blackGeneration().inkLimit, inkLimitFromPercent(250));

        // "Samples": the wizard over the two windows prints one sheet through the
        // callback in the L*a*b* encoding and saves the windows beside the host.
        const GmaRecord working = engine.workingGma();
        onModal<SamplePrintWizard>([](SamplePrintWizard& wizard) {
            EXPECT_NE(wizard.windowTitle().indexOf("GMW0001.GMW"), -1);
            wizard.printSheet();
        });
        press(test::child<QPushButton>(window, "buttonSamples"));
        ASSERT_EQ(prints.size(), 1u);
        EXPECT_EQ(prints[0].action, kActionPrintBitmap);
        const SampleLayout layout = LayoutSamples(engine.softProof().width(), engine.softProof().height(), kSmallTileMm,
                                                  kDefaultGapMm, kLetterPageMm, false, 2);
        EXPECT_EQ(prints[0].width, layout.totalWidth);
        EXPECT_EQ(prints[0].height, layout.totalHeight);
        EXPECT_EQ(prints[0].x, int(std::nearbyint(SampleResolution(layout, kSmallTileMm))));
        const GmaWindowFile saved = ReadGmaWindowFile(dir / "GMW0001.GMW", GmaRecord());
        ASSERT_EQ(saved.count, 2);
        EXPECT_EQ(saved.records[0], windows[0]->record());
        EXPECT_EQ(saved.records[1].method, kOriginalWindowMethod);
        EXPECT_EQ(engine.workingGma(), working);
        test::saveScreen(window, "gma_tools_preview");
    }
    // The list and the graph go with the soft-proof window.
    EXPECT_EQ(tools.windowList(), nullptr);
    EXPECT_EQ(tools.colourGraph(), nullptr);
}

TEST_F(ToolWindowsTest, SamplesWithoutWindowsAddThePresetsFirst) {
    GmaToolWindows tools(*session, shell);
    GmaPreviewWindow window(*session, tools.hooks(), shell, {}, nullptr);
    tools.attach(window);
    window.show();
    std::ofstream(dir / "GMW0001.GMW") << "[GMA WINDOWS]\nCOUNT=0\n";
    onModal<SamplePrintWizard>([](SamplePrintWizard& wizard) { wizard.printSheet(); });
    press(test::child<QPushButton>(window, "buttonSamples"));
    const std::size_t presets = profilePresets(IniFile(profile)).size();
    ASSERT_NE(tools.windowList(), nullptr);
    EXPECT_EQ(tools.windowList()->windows().size(), presets);
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(ReadGmaWindowFile(dir / "GMW0002.GMW", GmaRecord()).count, int(presets));
}

}  // namespace
}  // namespace vz
