// The bitmap editing window: the picture in a private file opened in the
// editor, Apply only once the editor has written it, the edited picture back.
#include "ui/bitmap_edit_window.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <sys/stat.h>
#include <thread>

#include "qt_test_support.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

// The desktop's editor as the test plays it: it remembers what it was asked to open.
struct EditorShell final : Shell {
    std::string opened;
    bool openDocument(const std::string& target) override { return opened = target, true; }
    bool startProgram(const std::string&, const std::vector<std::string>&) override { return false; }
    std::optional<int> runWithProgress(const std::string&, const std::vector<std::string>&,
                                       const std::function<void(std::string_view)>&) override {
        return std::nullopt;
    }
};

Bitmap picture(PixelColour colour) {
    Bitmap b(40, 30, 24);
    fillBitmap(b.raw(), colour);
    return b;
}

void waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 300 && !done(); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(BitmapEditWindow, TheEditedPictureComesBackOnApply) {
    test::startQt();
    test::TempFolder dir;
    Bitmap bitmap = picture({200, 10, 10});
    EditorShell shell;
    const std::filesystem::path cache = dir / "cache";
    std::filesystem::path file;
    test::onNextModal([&](QWidget& w) {
        auto& window = static_cast<BitmapEditWindow&>(w);
        waitFor([&] { return !shell.opened.empty(); });
        file = window.file();
        ASSERT_EQ(shell.opened, file.string());
        EXPECT_EQ(file.parent_path(), cache);
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);  // the user's alone
        EXPECT_EQ(pixelAt(readBmp(file).raw(), 5, 5), (PixelColour{200, 10, 10, 0}));
        QPushButton* apply = test::child<QPushButton>(w, "buttonApply");
        waitFor([] { return false; });  // a few polls: nothing written yet
        EXPECT_FALSE(apply->isEnabled());
        // The editor saves a bigger, blue picture in its own format flavour (32 bits).
        QImage edited(60, 20, QImage::Format_ARGB32);
        edited.fill(QColor(10, 20, 230));
        ASSERT_TRUE(edited.save(QString::fromStdString(file.string()), "BMP"));
        waitFor([&] { return apply->isEnabled(); });
        EXPECT_TRUE(apply->isEnabled());
        test::saveScreen(w, "bitmap_edit");
        apply->click();
    });
    EXPECT_TRUE(EditBitmapImage(bitmap, cache, shell, nullptr));
    EXPECT_EQ(bitmap.width(), 60);
    EXPECT_EQ(bitmap.height(), 20);
    EXPECT_EQ(bitmap.bitsPerPixel(), 24);
    EXPECT_EQ(pixelAt(bitmap.raw(), 30, 10), (PixelColour{10, 20, 230, 0}));
    EXPECT_FALSE(std::filesystem::exists(file));  // the private file goes with the window
}

TEST(BitmapEditWindow, CancelKeepsThePicture) {
    test::startQt();
    test::TempFolder dir;
    Bitmap bitmap = picture({1, 2, 3});
    EditorShell shell;
    test::onNextModal([&](QWidget& w) {
        waitFor([&] { return !shell.opened.empty(); });
        QImage edited(8, 8, QImage::Format_RGB888);
        edited.fill(Qt::green);
        edited.save(QString::fromStdString(shell.opened), "BMP");
        test::child<QPushButton>(w, "buttonCancel")->click();
    });
    EXPECT_FALSE(EditBitmapImage(bitmap, dir / "cache", shell, nullptr));
    EXPECT_EQ(bitmap.width(), 40);
    EXPECT_EQ(pixelAt(bitmap.raw(), 0, 0), (PixelColour{1, 2, 3, 0}));
}

}  // namespace
}  // namespace vz
