// The level list of "LevelMap" against the reference server: the levels with their stars, the
// choice of one, the pictures, and what the screen does when the list cannot be had.

#include "SelectionFixture.h"

#include "progression/ChooseLevelManager.h"
#include "progression/LevelObject.h"
#include "scenes/LevelMapSceneBuilder.h"
#include "shell/GeneralLoadingScreen.h"
#include "shell/LanguageManager.h"
#include "progression/SelectionScreens.h"
#include "shell/WordKeys.h"
#include "tutorial/TutorialManager.h"

namespace selection_test {
namespace {

// What the screen shows is read from ChooseLevelManager's own entries, so the tests see the same
// objects that a player taps.
class LevelMapTest : public SelectionTest {
protected:
    // Gives an empty list while there is no manager, which allows polling during the load. The
    // pointers are borrowed from the scene and are of no use once it has been left.
    std::vector<LevelObject*> Levels() const {
        std::vector<LevelObject*> out;
        if (ChooseLevelManager* manager = ChooseLevelManager::instance)
            for (const auto& level : manager->levels())
                if (level) out.push_back(level.get());
        return out;
    }
    // The list arrives over the network after the scene has loaded, so it is waited for. Exactly
    // two levels are expected; any other number lets the wait run out and gives false.
    bool OpenLevelMap() {
        return Load("LevelMap") && PumpUntil([&] { return Levels().size() == 2; });
    }
};

TEST_F(LevelMapTest, ListsEveryLevelOfTheServerWithItsStarsAndOpensTheChosenOne) {
    // Both values are planted as an earlier visit might leave them, to see that opening the list
    // resets them.
    GameDataCtx::stagePageScrollValue = 0.5f;
    GameDataCtx::isDeveloperMode = true;
    ASSERT_TRUE(OpenLevelMap());
    EXPECT_EQ(GameDataCtx::stagePageScrollValue, 0.0f) << "a level chosen anew starts on its first page";
    EXPECT_FALSE(GameDataCtx::isDeveloperMode);
    std::vector<LevelObject*> levels = Levels();
    EXPECT_EQ(levels[0]->levelKey, 1);
    EXPECT_EQ(levels[0]->levelId, kOneChapterLevel);
    EXPECT_EQ(levels[0]->levelNumberText->text, "1");
    EXPECT_EQ(levels[0]->levelNameText->text, "Lone moon");
    EXPECT_EQ(levels[0]->starsText->text, "0/27");
    EXPECT_EQ(levels[1]->levelKey, 2);
    EXPECT_EQ(levels[1]->levelNameText->text, "Big planet");
    EXPECT_EQ(levels[1]->starsText->text, "0/54");
    // The reference server gives no level pictures: the default one, nothing downloaded.
    EXPECT_EQ(levels[0]->levelImage->sprite, LevelObject::DefaultLevelImage);
    EXPECT_TRUE(levels[0]->imageSettled());
    EXPECT_TRUE(LevelMapSceneBuilder::Last().levelParent->activeSelf());
    EXPECT_FALSE(GeneralLoadingScreen::instance->canvas->activeSelf());
    // Tutorial state 0: the welcome, with the player's name, until the player closes it.
    ASSERT_NE(TutorialManager::instance, nullptr);
    EXPECT_TRUE(TutorialManager::instance->IsOpen());
    // The text is read only after four seconds of running. Just the name and the exclamation mark
    // are looked for, which leaves the rest of the wording free to change.
    engine::Engine::RunFor(4.0f);
    EXPECT_NE(TutorialManager::instance->tutorialText->text.find(account->DisplayName() + "!"), std::string::npos)
        << TutorialManager::instance->tutorialText->text;
    Tap(engine::GameObject::Find("TutorialCloseButton"));
    EXPECT_FALSE(TutorialManager::instance->IsOpen());
    // Closing the welcome moves the state on from 0.
    EXPECT_EQ(SelectionScreens::TutorialState(), 1);

    // The second entry is tapped, so key, id and name must come from the entry itself; code that
    // took the first level would be caught.
    Tap(levels[1]->gameObject());
    EXPECT_EQ(account->ChosenLevelKey(), 2);
    EXPECT_EQ(account->ChosenLevelId(), kNineChapterLevel);
    EXPECT_EQ(account->ChosenLevelName(), "Big planet");
    EXPECT_EQ(Trackers().back(), "tap_stage");
    ASSERT_TRUE(PumpUntil([] { return ActiveScene() == "StageMap"; }, 3));
}

TEST_F(LevelMapTest, ALanguageChangeRenewsTheNamesOfTheLevelsShown) {
    ASSERT_TRUE(OpenLevelMap());
    // The entry is kept to compare it at the end: the same pointer shows that the name was changed
    // in place and the list was not built again.
    LevelObject* first = Levels()[0];
    engine::Singleton<LanguageManager>::Instance()->SetLang(LangType::Spanish);
    // The new name does not have to be there at once, so it is waited for.
    ASSERT_TRUE(PumpUntil([&] { return first->levelNameText->text == "es Lone moon"; }));
    EXPECT_EQ(Levels().size(), 2u) << "the same entries, renamed";
    EXPECT_EQ(Levels()[0], first);
}

TEST_F(LevelMapTest, TheServerDownShowsTheErrorMessageAndTryAgainListsTheLevelsOnceItIsBack) {
    // Remembered before the stop, so the server can come back on the same port and the game finds
    // it where it was.
    const int port = server->port();
    server->Stop();
    ASSERT_TRUE(Load("LevelMap"));
    const LevelMapScene& scene = LevelMapSceneBuilder::Last();
    // The long limit leaves the request time to fail before the message is expected.
    ASSERT_TRUE(PumpUntil([&] { return scene.errorMessage->activeSelf(); }, 40));
    EXPECT_TRUE(Logged("Server error"));
    EXPECT_TRUE(Levels().empty());
    ASSERT_NO_FATAL_FAILURE(StartServer(port));
    Tap(scene.tryAgainButton);
    // The message goes away with the tap itself, before any answer. It is checked again after the
    // list has come, since a late failure could bring it back.
    EXPECT_FALSE(scene.errorMessage->activeSelf());
    ASSERT_TRUE(PumpUntil([&] { return Levels().size() == 2; }));
    EXPECT_FALSE(scene.errorMessage->activeSelf());
}

TEST_F(LevelMapTest, AnUnknownTokenShowsTheTokenInvalidScreen) {
    // The server is running here but does not know the token. That case has a screen of its own,
    // and the message with the try-again button stays hidden because asking again with the same
    // token would not help.
    account->SetToken("not-a-token");
    ASSERT_TRUE(Load("LevelMap"));
    // The loading screen may not exist yet in the first rounds, hence the check of the instance.
    ASSERT_TRUE(PumpUntil([] { return GeneralLoadingScreen::instance && GeneralLoadingScreen::instance->tokenCanvas->activeSelf(); }));
    EXPECT_TRUE(Logged("error message:: "));
    EXPECT_TRUE(Levels().empty());
    EXPECT_FALSE(LevelMapSceneBuilder::Last().errorMessage->activeSelf());
}

// The server's picture of a level (its first question's) is downloaded into the writable
// folder and shown as soon as it is there.
TEST_F(LevelMapTest, ALevelPictureOfTheServerIsDownloadedAndShown) {
    // The picture is put in place while the server is stopped, so it is there when the server
    // starts again.
    server->Stop();
    fs::create_directories(dir / "content" / "pictures");
    std::ifstream source(testsupport::SourceDir() / "content" / "pictures" / "question_88.png", std::ios::binary);
    ASSERT_TRUE(source.good());
    // An existing picture is copied under the number of level 1's first question; level 2's first
    // question gets none, so one list shows both cases.
    std::ofstream(dir / "content" / "pictures" / "question_1001.png", std::ios::binary) << source.rdbuf();
    ASSERT_NO_FATAL_FAILURE(StartServer(server->port()));
    ASSERT_TRUE(OpenLevelMap());
    LevelObject* first = Levels()[0];
    EXPECT_EQ(first->imagePath, "/images/level_1.png");
    EXPECT_EQ(Levels()[1]->imagePath, "") << "level 2's first question has no picture";
    // The path the server gives is kept below the writable folder: /images/level_1.png becomes
    // persistent/images/level_1.png. The name is the level's, although the picture is a
    // question's.
    const fs::path file = dir / "persistent" / "images" / "level_1.png";
    ASSERT_TRUE(PumpUntil([&] { return first->imageSettled(); }, 10));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(first->levelImage->sprite, file.string());
}

// A level picture that is there is shown; one whose download fails is not asked for again
// and the default picture stays.
TEST_F(LevelMapTest, APictureThatCannotBeDownloadedLeavesTheDefaultAndIsNotPolledForever) {
    fs::create_directories(dir / "persistent" / "images");
    // Only the signature that begins a PNG file; the test needs a file that is present, not one
    // with a picture in it.
    std::ofstream(dir / "persistent" / "images" / "level_here.png") << "\x89PNG\r\n\x1a\n";
    engine::GameObject* holder = engine::GameObject::Create("Levels");
    // Builds an entry without the scene, with an image as its only part, so the two differ in
    // nothing but their path.
    auto make = [&](const std::string& path) {
        engine::GameObject* g = engine::GameObject::Create("Level", holder);
        auto* level = g->AddComponent<LevelObject>();
        level->levelImage = g->AddComponent<engine::Image>();
        level->SetLevelObjectValues(1, 1, "1", "One", 0, 3, path);
        return level;
    };
    LevelObject* present = make("/images/level_here.png");
    LevelObject* missing = make("/images/level_missing.png");
    // No frame has run yet: a picture already on disk is shown by SetLevelObjectValues itself.
    EXPECT_EQ(present->levelImage->sprite, (dir / "persistent" / "images" / "level_here.png").string());
    EXPECT_TRUE(present->imageSettled());
    EXPECT_EQ(missing->levelImage->sprite, LevelObject::DefaultLevelImage);
    ASSERT_TRUE(PumpUntil([&] { return missing->imageSettled(); }, 15)) << "the failed download ends the looking";
    // The count is taken once the entry has settled and compared after five more seconds; an entry
    // that went on looking would have a higher one by then.
    const int tries = missing->imageTries();
    EXPECT_LE(tries, 3);
    engine::Engine::RunFor(5.0f);
    EXPECT_EQ(missing->imageTries(), tries) << "no more looks after the download failed";
    EXPECT_EQ(missing->levelImage->sprite, LevelObject::DefaultLevelImage);
    EXPECT_TRUE(Logged("showing the default picture"));
}

}  // namespace
}  // namespace selection_test
