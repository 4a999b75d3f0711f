// The editor in the real game scene: the If block's word in the child's language, and a reset
// of the stage while a block is held.

#include "core/GameSceneFixture.h"

#include "editor/ActionBlocks.h"
#include "editor/ActionBlocksAnswer.h"
#include "editor/IfActionBlock.h"
#include "engine/Input.h"
#include "engine/UIGeometry.h"
#include "engine/UIGraphics.h"
#include "scenes/EditingCanvasBuilder.h"
#include "shell/LanguageManager.h"

#include <algorithm>

namespace scene_test {
namespace {

using engine::GameObject;

// Collects the label texts of g and everything below it. The object must exist, because g is
// dereferenced without a check.
std::vector<std::string> Texts(const GameObject* g) {
    std::vector<std::string> texts;
    for (auto* label : g->GetComponentsInChildren<engine::Label>(true)) texts.push_back(label->text);
    return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Looks only at direct children of the palette container and steps over those without an
// ActionBlocks component. The first entry with the command wins; null means the palette has none.
GameObject* PaletteEntry(CommandActions command) {
    for (const auto& child : CommandManager::instance->buttonsContainer->children())
        if (auto* entry = child->GetComponent<ActionBlocks>(); entry && entry->commandAction == command) return child.get();
    return nullptr;
}

// Stage 5's preset program: a Loop holding Forward, an If and Forward.
TEST_F(GameSceneTest, TheIfWordIsInTheChildsLanguageOnEveryIfBlock) {
    auto* language = engine::Singleton<LanguageManager>::Instance();
    // The language manager is a singleton that outlives this test's scenes, so the language in
    // force is kept here and put back after the loop.
    const LangType before = language->Lang();
    CacheStage(ContentStage("stage_05_mystery_boxes.json"), "c");
    for (LangType lang : {LangType::Thai, LangType::SimplifiedChinese, LangType::Spanish, LangType::English}) {
        SCOPED_TRACE(LangTypeName(lang));
        language->SetLang(lang);
        // The scene is loaded after the language is set, so each round reads labels from a scene
        // set up under that language.
        ASSERT_TRUE(LoadGameScene());
        const std::string word = language->GetWord(EditingCanvasBuilder::kIfWordKey);
        // If the word equalled its key, finding it on a block would not show that anything had
        // been translated.
        ASSERT_NE(word, EditingCanvasBuilder::kIfWordKey);

        GameObject* loop = CommandManager::GetBlocks(cm().mainPanel.get()).at(0)->gameObject();
        // The Loop is block 0 of the main panel and the If is block 1 of the Loop's own list,
        // behind Forward at 0.
        GameObject* preset = CommandManager::GetBlocks(CommandManager::GetChildList(loop)).at(1)->gameObject();
        ASSERT_TRUE(preset->GetComponent<IfActionBlock>());
        engine::Transform* header = preset->transform.Find("IfItems/IfHeader/IfLabel");
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->gameObject()->GetComponent<engine::Label>()->text, word) << "the preset If";
        EXPECT_TRUE(Has(Texts(EditingCanvasBuilder::BlockTemplate(CommandActions::If)), word)) << "what a drag copies";
        EXPECT_TRUE(Has(Texts(PaletteEntry(CommandActions::If)), word)) << "the palette entry";
        for (const GameObject* g : {preset, PaletteEntry(CommandActions::If)})
            EXPECT_FALSE(Has(Texts(g), EditingCanvasBuilder::kIfWordKey)) << g->name << " shows the key";
    }
    language->SetLang(before);
}

// The reset button sets the stage up again; a block held at that moment is not dropped into
// the new program when the finger lets go.
TEST_F(GameSceneTest, AResetWhileAPlacedBlockIsHeldLeavesThePresetProgramAlone) {
    CacheStage(ContentStage("stage_05_mystery_boxes.json"), "c");
    ASSERT_TRUE(LoadGameScene());
    auto program = [this] { return cm().GetAnswerJSON(Panel::MainPanel); };
    const std::string preset = program();
    GameObject* loop = CommandManager::GetBlocks(cm().mainPanel.get()).at(0)->gameObject();
    // Held through a Ref, which tests false once the block is destroyed. The check after the reset
    // relies on that, where a raw pointer would dangle.
    engine::Ref<GameObject> held(CommandManager::GetBlocks(CommandManager::GetChildList(loop)).at(0)->gameObject());
    auto window = engine::UI::ScreenRect(cm().mainPanel->parent());
    ASSERT_TRUE(window.has_value());
    engine::Input::Press(held.get());
    engine::Engine::RunFrames(2);
    // The target lies 230 to the right of the window's centre and 40 - 65 = -25 from its lower
    // edge, so just below it: with yMin at 100 the pointer goes to y = 75.
    engine::Input::MoveTo({window->center().x + 230, window->yMin() + 40 - 65});
    engine::Engine::RunFrames(3);
    ASSERT_TRUE(held && held->GetComponent<ActionBlocksAnswer>()->IsTaken());

    // The stage is set up again while the pointer is still down. The release waits until the stage
    // is ready, so a late drop would land in the new program and show up in the comparison.
    map().InitGame(true, true);
    ASSERT_TRUE(engine::Engine::RunUntil([this] { return map().IsStageReady(); }, 5));
    engine::Input::ReleaseAt({window->center().x + 230, window->yMin() + 40 - 65});
    engine::Engine::RunFrames(3);

    EXPECT_FALSE(held);
    EXPECT_EQ(program(), preset);
    EXPECT_FALSE(cm().isAnyCommandDragging);
    // Palette entries carry ActionBlocks, so any other object the broken-off drag left in the
    // container fails here.
    for (const auto& child : cm().buttonsContainer->children())
        EXPECT_TRUE(child->GetComponent<ActionBlocks>()) << child->name << " left in the palette";
}

}  // namespace
}  // namespace scene_test
