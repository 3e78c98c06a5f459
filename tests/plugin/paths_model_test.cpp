#include "plugin/paths_model.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace vz {
namespace {

// Answers every question with `answer` and keeps the texts.
class AnsweringInteraction final : public UserInteraction {
public:
    explicit AnsweringInteraction(MessageAnswer a) : answer(a) {}
    MessageAnswer answer;
    std::vector<std::string> questions;
    MessageAnswer messageBox(std::string_view text, std::string_view, MessageButtons, MessageIcon) override {
        questions.emplace_back(text);
        return answer;
    }
    std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view) override {
        return std::nullopt;
    }
    void beep() override {}
    void processMessages() override {}
    void setOwnerWindow(intptr_t) override {}
    intptr_t ownerWindow() const override { return 0; }
    void setProgressText(std::string_view) override {}
    void setProgressPosition(int) override {}
    void drawProgressTile(int) override {}
    void closeProgress() override {}
};

struct PathsFixture : ::testing::Test {
    test::TempFolder dir;
    FileSettingsStore store{dir / "config"};
    Folders folders{dir / "host", dir / "cache", dir / "tmp"};
    FolderSettings settings{store, folders};
    std::string host() const { return (dir / "host").string() + "/"; }
    void SetUp() override { std::filesystem::create_directories(dir / "host" / "Profiles"); }
    static constexpr std::size_t kCached = 5, kProfiles = 3;
};

TEST_F(PathsFixture, ConfirmingStoresEveryFieldAndCreatesNewFolders) {
    // a stored folder that is gone: the field shows the default, and confirming stores it
    std::filesystem::create_directories(dir / "gone");
    settings.store("ImageDir", (dir / "gone").string());
    std::filesystem::remove(dir / "gone");
    PathsModel model(settings);
    EXPECT_EQ(model.fields()[kProfiles], host() + "Profiles/");
    EXPECT_EQ(model.fields()[1], host());
    const std::filesystem::path typed = dir / "new" / "cache";
    model.fields()[kCached] = typed.string();
    AnsweringInteraction yes(MessageAnswer::Yes);
    model.accept(yes);
    EXPECT_EQ(yes.questions, std::vector<std::string>{"Update System Paths?"});
    EXPECT_TRUE(std::filesystem::is_directory(typed));
    EXPECT_EQ(store.readString(kKestrawynKey, "CacheDir"), typed.string() + "/");
    EXPECT_EQ(store.readString(kKestrawynKey, "ImageDir"), host());
    EXPECT_EQ(store.readString(kKestrawynKey, "ProfileDir"), host() + "Profiles/");
    model.refresh();
    EXPECT_EQ(model.fields()[kCached], typed.string() + "/");
}

TEST_F(PathsFixture, NoStoresNothingAndDefaultsOnlyFillTheFields) {
    const std::filesystem::path own = dir / "own";
    std::filesystem::create_directories(own);
    settings.store("ProfileDir", own.string());
    PathsModel model(settings);
    EXPECT_EQ(model.fields()[kProfiles], own.string() + "/");
    model.restoreDefaults();
    EXPECT_EQ(model.fields()[kProfiles], host() + "Profiles/");
    EXPECT_EQ(store.readString(kKestrawynKey, "ProfileDir"), own.string() + "/");
    model.fields()[kCached] = (dir / "never").string();
    AnsweringInteraction no(MessageAnswer::No);
    model.accept(no);
    EXPECT_EQ(no.questions.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "never"));
    EXPECT_EQ(store.readString(kKestrawynKey, "ProfileDir"), own.string() + "/");
    EXPECT_EQ(store.readString(kKestrawynKey, "CacheDir"), std::nullopt);
}

}  // namespace
}  // namespace vz
