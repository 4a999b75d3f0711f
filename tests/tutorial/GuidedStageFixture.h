#pragma once

// A guided stage played in the real game scene: the stage definition from the catalogue, the
// tutorial flag on, the text panel, the hands and the editor driven only by injected input.

#include "core/GameSceneFixture.h"

#include "editor/ActionBlocks.h"
#include "editor/ActionBlocksAnswer.h"
#include "editor/LoopActionBlock.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/UIGeometry.h"
#include "engine/UISelectable.h"
#include "model/CommandNotation.h"
#include "shell/GameSetting.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"
#include "tutorial/InGameTutorial.h"
#include "tutorial/TutorialManager.h"

#include <filesystem>
#include <string>
#include <vector>

namespace guided_test {

using engine::GameObject;
using engine::Vector2;
using A = CommandActions;

class GuidedStageTest : public scene_test::GameSceneTest {
protected:
    InGameTutorial* t = nullptr;
    TutorialManager* panel = nullptr;

    // Loads the stage of the catalogue with this id under this level key, tutorials on.
    void Play(int stage, int levelKey, LangType language = LangType::English) {
        GameSetting::SetLanguage(language);
        account->SetChosenStageId(stage);
        account->SetChosenLevelKey(levelKey);
        GameDataCtx::isShowTutorial = true;
        GameDataCtx::isSinglePlayer = true;
        ServeStage(scene_test::ContentStage(StageFile(stage)));
        ASSERT_TRUE(LoadGameScene());
        Frames(10);
        t = InGameTutorial::instance;
        panel = TutorialManager::instance;
        ASSERT_NE(t, nullptr);
        ASSERT_NE(panel, nullptr);
    }

    static std::string StageFile(int stage) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "stage_%03d_", stage);
        for (const auto& entry : std::filesystem::directory_iterator(testsupport::SourceDir() / "content"))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) return entry.path().filename().string();
        ADD_FAILURE() << "no catalogue stage " << stage;
        return "";
    }

    static void Frames(int n) { engine::Engine::RunFrames(n); }

    // ---- what the learner sees ----

    bool TextUp() const { return panel->IsOpen(); }
    const std::string& Text() const { return t->lastShownTextKey; }
    // The typed text once it stands, in the current language.
    std::string TypedText() {
        engine::Engine::RunFor(6.0f);
        return panel->tutorialText->text;
    }
    bool Dimmed() const { return t->overlayImage && t->overlayImage->color.a > 0.5f; }
    static bool Shown(const engine::Ref<GameObject>& g) { return g && g->activeInHierarchy(); }
    bool RunEnabled() const {
        GameObject* run = Find("RunButtonSingle");
        return run && run->activeInHierarchy() && run->GetComponent<engine::Button>()->interactable;
    }
    std::string Program() const { return FormatCommandNotation(cm().CreateAnswer(cm().mainPanel.get())); }
    int Count() const { return CommandManager::CountCommands(cm().mainPanel.get()); }
    std::string HandClip() const { return LastClip(t->levelOneTutorialHandAnimator); }
    std::string DemoClip() const { return LastClip(t->levelTwentyOneAnimator); }
    static std::string LastClip(const engine::Ref<engine::Animator>& a) {
        if (!a || a->playedStates().empty()) return "";
        return a->playedStates().back();
    }

    // ---- the learner's fingers ----

    void Close() {
        ASSERT_TRUE(TextUp()) << "no text to close";
        engine::Input::Click(Find("TutorialCloseButton"));
        Frames(2);
    }
    static void Tap(GameObject* g) {
        engine::Input::Click(g);
        Frames(3);
    }
    GameObject* Entry(A command) const {
        GameObject* palette = Find("ButtonsContainer");
        for (const auto& child : palette->children())
            if (auto* entry = child->GetComponent<ActionBlocks>(); entry && entry->commandAction == command)
                return child.get();
        ADD_FAILURE() << "no palette entry " << static_cast<int>(command);
        return nullptr;
    }
    // The finger position that puts a dragged block's touch strip at a screen point.
    static Vector2 FingerForStripAt(Vector2 strip) { return {strip.x + 230, strip.y - 65}; }
    static Vector2 Onto(const GameObject* target) {
        engine::Vector3 c = target->GetComponent<engine::Collider>()->bounds().center();
        return FingerForStripAt({c.x, c.y});
    }
    Vector2 PanelBottom() const {
        auto window = engine::UI::ScreenRect(cm().GetCurrentPanel()->parent());
        return FingerForStripAt({window->center().x, window->yMin() + 40});
    }
    static Vector2 Nowhere() { return {1000, 540}; }
    GameObject* BlockAt(int index) const {
        auto blocks = CommandManager::GetBlocks(cm().mainPanel.get());
        return index < static_cast<int>(blocks.size()) ? blocks[index]->gameObject() : nullptr;
    }
    GameObject* TopZone() const {
        GameObject* view = cm().GetCurrentPanel()->parent()->parent();
        for (const auto& child : view->children())
            if (child->name.find("1stChildCollider") != std::string::npos) return child.get();
        return nullptr;
    }

    // Takes a palette block (false when the tutorial refuses it) and lets it go there.
    bool DragFromPalette(A command, Vector2 to, float holdSeconds = 0) {
        GameObject* entry = Entry(command);
        const bool may = entry->GetComponent<ActionBlocks>()->CheckIsDraggable();
        engine::Input::Press(entry);
        Frames(2);
        if (holdSeconds > 0) engine::Engine::RunFor(holdSeconds);
        engine::Input::MoveTo(to);
        Frames(3);
        engine::Input::ReleaseAt(to);
        Frames(3);
        return may;
    }
    bool MayTake(A command) const { return Entry(command)->GetComponent<ActionBlocks>()->CheckIsDraggable(); }
    // Takes a placed block and drops it at the zone above the panel's first block.
    void DragBlockToTop(GameObject* block) {
        engine::Input::Press(block);
        Frames(2);
        Vector2 to = Onto(TopZone());
        engine::Input::MoveTo(to);
        Frames(3);
        engine::Input::ReleaseAt(to);
        Frames(3);
    }
    // The blocks inside the Loop or If at this index of the main panel.
    std::vector<ActionBlocksAnswer*> Inside(int index) const {
        GameObject* block = BlockAt(index);
        if (auto* loop = block ? block->GetComponent<LoopActionBlock>() : nullptr)
            return CommandManager::GetBlocks(loop->loopChildParent.get());
        ADD_FAILURE() << "no loop at " << index;
        return {};
    }
    // Presses the run button and plays until the stage is won; the stars won, 0 when not won.
    int RunToTheFlag(float maxSeconds = 40) {
        Tap(Find("RunButtonSingle"));
        if (!engine::Engine::RunUntil([this] { return result().isGameEnd; }, maxSeconds)) return 0;
        return result().GetResultStarCount();
    }
    void DragBlockAway(GameObject* block) {
        engine::Input::Press(block);
        Frames(2);
        engine::Input::MoveTo(Nowhere());
        Frames(3);
        engine::Input::ReleaseAt(Nowhere());
        Frames(3);
    }
};

}  // namespace guided_test
