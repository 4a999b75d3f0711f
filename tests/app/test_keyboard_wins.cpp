// Every shipped stage won with the keyboard alone: the program the catalogue ships for it is typed
// into the real game scene as key presses (letters for blocks, digits for counts and conditions,
// the arrows over the stage's preset blocks, Delete for the ones the program does without, F2 and
// F3 for the function panels) and Space runs it.

#include "core/GameSceneFixture.h"

#include "app/cli/ShippedPrograms.h"
#include "editor/ActionBlocksAnswer.h"
#include "editor/IfActionBlock.h"
#include "editor/KeyboardPlay.h"
#include "editor/LoopActionBlock.h"
#include "model/CommandNotation.h"
#include "engine/Input.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace scene_test {
namespace {

using engine::GameObject;
using Key = KeyboardPlay::Kind;

class KeyboardWinTest : public GameSceneTest {
protected:
    KeyboardPlay& Keys() const { return *KeyboardPlay::instance; }

    void Press(int key, bool shift = false, bool ctrl = false) {
        engine::Input::PressKey(key, shift, ctrl);
        engine::Engine::Frame();
        ++presses;
    }
    // Arrow presses until the focus is on the item (bounded by the program's length).
    void FocusOn(const KeyboardPlay::Item& item) {
        for (int i = 0; i < 80 && !(Keys().focus() == item); ++i) {
            auto items = Keys().Items(KeyboardPlay::Group::Program);
            auto at = std::find(items.begin(), items.end(), Keys().focus());
            auto want = std::find(items.begin(), items.end(), item);
            ASSERT_NE(want, items.end()) << "not in the open panel";
            Press(at != items.end() && want < at ? engine::Key::Up : engine::Key::Down);
        }
        ASSERT_TRUE(Keys().focus() == item);
    }
    static KeyboardPlay::Item ItemOf(GameObject* g, Key kind) { return {engine::Ref<GameObject>(g), kind}; }

    // Types the list's blocks after the focus, reusing the blocks already there in order (the
    // preset's) and removing the unlocked ones the program does without.
    void Type(GameObject* list, const std::vector<AnswerJSON>& wanted) {
        size_t next = 0;  // the first existing block not yet passed
        auto existing = [&] { return CommandManager::GetBlocks(list); };
        for (const AnswerJSON& block : wanted) {
            GameObject* g = nullptr;
            for (auto blocks = existing(); next < blocks.size(); blocks = existing()) {
                ActionBlocksAnswer* there = blocks[next];
                if (there->commandAction == block.GetCommandActions()) {
                    g = there->gameObject();
                    ++next;
                    FocusOn(ItemOf(g, Key::Block));
                    break;
                }
                ASSERT_FALSE(there->GetIsLockedValue()) << "a locked block the program leaves out";
                FocusOn(ItemOf(there->gameObject(), Key::Block));
                Press(engine::Key::Delete);
            }
            if (!g) {
                Press(KeyboardPlay::KeyOf(block.GetCommandActions()));
                ASSERT_EQ(Keys().focus().kind, Key::Block);
                g = Keys().focus().object.get();
                ASSERT_TRUE(g && g->parent() == list) << "block " << block.actionId << " was not added";
                ++next;
            }
            if (auto* loop = g->GetComponent<LoopActionBlock>(); loop && loop->loopCount != block.count)
                Press(block.count == 999 ? '0' : '0' + block.count);
            if (auto* test = g->GetComponent<IfActionBlock>(); test && test->ifConditionEnum != block.condition)
                Press('0' + block.condition);
            if (GameObject* inner = CommandManager::GetChildList(g)) {
                ASSERT_NO_FATAL_FAILURE(Type(inner, block.child));
                FocusOn(ItemOf(g->transform.Find("BottomCollider")->gameObject(), Key::End));
            }
        }
        while (next < existing().size()) {
            ActionBlocksAnswer* extra = existing()[next];
            ASSERT_FALSE(extra->GetIsLockedValue());
            FocusOn(ItemOf(extra->gameObject(), Key::Block));
            Press(engine::Key::Delete);
        }
    }

    void TypePanel(int panelKey, const std::string& notation) {
        CommandNotationResult parsed = ParseCommandNotation(notation);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        Press(panelKey);
        engine::Engine::RunFor(0.6f);  // the panels' fade
        GameObject* panel = cm().GetCurrentPanel();
        FocusOn(ItemOf(panel, Key::Start));
        ASSERT_NO_FATAL_FAILURE(Type(panel, parsed.commands));
        EXPECT_EQ(FormatCommandNotation(cm().CreateAnswer(panel)), FormatCommandNotation(parsed.commands));
    }

    int presses = 0;
};

TEST_F(KeyboardWinTest, EveryShippedStageIsWonWithTheKeyboardAlone) {
    const auto programs = ReadShippedPrograms(ContentStage("README.md"));
    int played = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() / "content")) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".json" || file.rfind("stage_", 0) != 0) continue;
        auto shipped = programs.find(file);
        ASSERT_NE(shipped, programs.end()) << file;
        if (shipped->second.program.empty()) continue;
        SCOPED_TRACE(file);
        CacheStage(ContentStage(file), "kb" + std::to_string(played));
        ASSERT_TRUE(LoadGameScene());
        engine::Engine::RunFrames(3);
        presses = 0;

        if (!shipped->second.functionOne.empty()) {
            ASSERT_NO_FATAL_FAILURE(TypePanel(engine::Key::F2, shipped->second.functionOne));
        }
        if (!shipped->second.functionTwo.empty()) {
            ASSERT_NO_FATAL_FAILURE(TypePanel(engine::Key::F3, shipped->second.functionTwo));
        }
        ASSERT_NO_FATAL_FAILURE(TypePanel(engine::Key::F1, shipped->second.program));

        Press(engine::Key::Space);
        engine::Engine::Frame();  // the press reaches the run button in the next input phase
        ASSERT_FALSE(cm().areCommandsRunning) << "Space started the run";
        ASSERT_TRUE(engine::Engine::RunUntil([this] { return result().isGameEnd; }, 120)) << "not won";
        EXPECT_EQ(result().GetResultStarCount(), shipped->second.stars);
        EXPECT_GT(presses, 0);
        ++played;
    }
    EXPECT_GE(played, 60);
}

}  // namespace
}  // namespace scene_test
