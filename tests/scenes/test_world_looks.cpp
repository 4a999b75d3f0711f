// The game scene says how each of its world objects looks through a render hint; the renderer
// never guesses a look from an object's name.
#include "core/GameSceneFixture.h"

#include "engine/RenderHint.h"
#include "model/GameDataCtx.h"
#include "editor/CommandManager.h"
#include "scenes/EditingCanvasBuilder.h"
#include "scenes/GameSceneBuilder.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using engine::GameObject;
using engine::RenderHint;

namespace {

using Hinted = std::vector<std::pair<std::string, const RenderHint*>>;

// Every hint under root with the path of names from root down to its object.
void Collect(const GameObject* g, const std::string& path, Hinted& out) {
    for (auto* hint : g->GetComponents<RenderHint>()) out.emplace_back(path, hint);
    for (auto& c : g->children()) Collect(c.get(), path + "/" + c->name, out);
}

Hinted Hints(const GameObject* root) {
    Hinted out;
    Collect(root, root->name, out);
    return out;
}

const RenderHint* HintAt(const GameObject* root, const std::string& path) {
    for (const auto& [at, hint] : Hints(root))
        if (at == path) return hint;
    return nullptr;
}

class WorldLooksTest : public scene_test::GameSceneTest {};

TEST_F(WorldLooksTest, EveryTemplateCarriesTheModelItIsDrawnAs) {
    GameSceneBuilder::Build();
    struct Case {
        GameObject* root;
        std::map<std::string, std::string> models;  // path -> model
    };
    const std::vector<Case> cases = {
        {GameSceneBuilder::TileTemplate(GameSceneBuilder::kFloorKind), {{"Floor", "floor_tile"}}},
        {GameSceneBuilder::TileTemplate(GameSceneBuilder::kBrokenKind),
         {{"BrokenFloorTile", "broken_tile"}, {"BrokenFloorTile/FallingCube", "falling_block"}}},
        {GameSceneBuilder::TileTemplate(GameSceneBuilder::kRockKind), {{"Rock", "rock_tile"}}},
        {GameSceneBuilder::TileTemplate(GameSceneBuilder::kWaterKind), {{"Water", "water_tile"}}},
        {GameSceneBuilder::CrystalTemplate(true),
         {{"GoodCrystal/CrystalObject/Crystal", "crystal_good"},
          {"GoodCrystal/CrystalBox", "magic_box"},
          {"GoodCrystal/CollectEffect", "sparkle"}}},
        {GameSceneBuilder::CrystalTemplate(false),
         {{"BadCrystal/CrystalObject/Crystal", "crystal_bad"},
          {"BadCrystal/CrystalBox", "magic_box"},
          {"BadCrystal/CollectEffect", "sparkle"}}},
        {GameSceneBuilder::SwitchPairTemplate(0),
         {{"SwitchAndDoor0/FloorSwitch", "floor_switch"}, {"SwitchAndDoor0/Door", "door"}}},
        {GameSceneBuilder::FireTemplate(), {{"FireTile/Flame", "fire"}}},
        {GameSceneBuilder::FlagTemplate(0), {{"EndFlag0", "goal_flag"}}},
        {GameSceneBuilder::FlagTemplate(4), {{"EndFlag4", "goal_flag"}}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.root, nullptr);
        std::map<std::string, std::string> found;
        for (const auto& [path, hint] : Hints(c.root)) EXPECT_TRUE(found.emplace(path, hint->model).second) << path;
        EXPECT_EQ(found, c.models) << c.root->name;
    }
    // The crystal is scaled 3 in its template; its model is fitted back to one tile.
    auto crystal = HintAt(GameSceneBuilder::CrystalTemplate(true), "GoodCrystal/CrystalObject/Crystal");
    ASSERT_NE(crystal, nullptr);
    EXPECT_NEAR(crystal->size.x * 3, 1.0f, 1e-5f);
    // A collaborative flag wears its player's colour, the single-player flag the model's own.
    auto slotFlag = HintAt(GameSceneBuilder::FlagTemplate(1), "EndFlag1");
    auto singleFlag = HintAt(GameSceneBuilder::FlagTemplate(4), "EndFlag4");
    ASSERT_TRUE(slotFlag && singleFlag);
    EXPECT_NE(slotFlag->color, singleFlag->color);
    EXPECT_EQ(singleFlag->color, engine::Color::white());
}

TEST_F(WorldLooksTest, ThePlayedStageShowsRobotsTilesAndBasesThroughHintsOnTheirClones) {
    CacheStage(scene_test::ContentStage("stage_04_the_secret_switch.json"), "looks");
    ASSERT_TRUE(LoadGameScene());
    std::map<std::string, int> models;
    for (const auto& [path, hint] : Hints(GameObject::Find("World"))) ++models[hint->model];
    EXPECT_EQ(models["robot"], GameSceneBuilder::kRobotCount);
    EXPECT_EQ(models["head_arrow"], GameSceneBuilder::kRobotCount);
    EXPECT_EQ(models["planet_base"], 2);
    EXPECT_EQ(models["ring"], 2);
    // Every tile the stage put down is a clone of a tile template, with its hint (stage 4 is all floor).
    ASSERT_NE(map().tilesParent.get(), nullptr);
    const auto& tiles = map().tilesParent->children();
    EXPECT_GE(tiles.size(), 5u);
    EXPECT_EQ(models["floor_tile"], static_cast<int>(tiles.size()));
    EXPECT_EQ(models["floor_switch"], 1);
    EXPECT_EQ(models["door"], 1);
    EXPECT_GE(models["goal_flag"], 1);
    // The level-two base is tinted violet; the level-one base keeps the model's colours.
    const GameObject *one = nullptr, *two = nullptr;
    for (auto& c : GameObject::Find("World")->children()) {
        if (c->name == "PlanetBase1") one = c.get();
        if (c->name == "PlanetBase2") two = c.get();
    }
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->GetComponent<RenderHint>()->color, engine::Color::white());
    EXPECT_NE(two->GetComponent<RenderHint>()->color, engine::Color::white());
}

// In single play of a stage for two robots, the second robot's path is not drawn; the tile
// world keeps every tile. A stage for one robot shows all its tiles.
TEST_F(WorldLooksTest, SinglePlayDrawsOnlyTheTilesTheFirstRobotCanReach) {
    struct Case {
        const char* stage;
        int hiddenColumn;  // x of the tiles not drawn; -1: all drawn
    } cases[] = {{"stage_08_two_friends.json", 3}, {"stage_04_the_secret_switch.json", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        const std::string text = scene_test::ContentStage(c.stage);
        CacheStage(text, std::string("single-") + c.stage);
        ASSERT_TRUE(LoadGameScene());
        engine::Engine::RunFrames(2);
        ASSERT_TRUE(GameDataCtx::isSinglePlayer);
        EXPECT_EQ(map().mapTilesData.size(), map().mapDataInfo.GetStageFloor().size()) << "the world keeps every tile";
        int hidden = 0, shown = 0;
        for (const auto& tile : map().tilesParent->children()) {
            const bool drawn = tile->GetComponent<RenderHint>()->enabled();
            EXPECT_TRUE(tile->activeSelf());
            EXPECT_EQ(drawn, std::lround(tile->transform.localPosition.x) != c.hiddenColumn)
                << "tile at x " << tile->transform.localPosition.x;
            ++(drawn ? shown : hidden);
        }
        EXPECT_GT(shown, 0);
        EXPECT_EQ(hidden > 0, c.hiddenColumn >= 0);
    }
}

}  // namespace

namespace {

// The interface parts the renderer draws with more than their picture carry their part.
TEST_F(WorldLooksTest, TheEditorsPartsCarryTheirInterfaceHints) {
    using engine::UIPart;
    using engine::UIRenderHint;
    auto parts = [](const GameObject* root) {
        std::map<UIPart, int> found;
        std::vector<const GameObject*> open = {root};
        while (!open.empty()) {
            const GameObject* g = open.back();
            open.pop_back();
            for (auto* hint : g->GetComponents<UIRenderHint>()) ++found[hint->part];
            for (auto& c : g->children()) open.push_back(c.get());
        }
        return found;
    };
    const std::map<UIPart, int> loop = {{UIPart::BlockBody, 1}, {UIPart::ChooserList, 1}, {UIPart::LockTube, 1},
                                        {UIPart::LockTubePipe, 1}, {UIPart::LockTubeChain, 1}};
    EXPECT_EQ(parts(EditingCanvasBuilder::BlockTemplate(CommandActions::Loop)), loop);
    auto ifParts = loop;
    ifParts[UIPart::IfCondition] = 1;
    EXPECT_EQ(parts(EditingCanvasBuilder::BlockTemplate(CommandActions::If)), ifParts);
    const std::map<UIPart, int> plain = {{UIPart::LockTube, 1}, {UIPart::LockTubePipe, 1}, {UIPart::LockTubeChain, 1}};
    EXPECT_EQ(parts(EditingCanvasBuilder::BlockTemplate(CommandActions::Forward)), plain);

    EditingCanvas canvas = EditingCanvasBuilder::Build();
    auto found = parts(canvas.canvas);
    EXPECT_EQ(found[UIPart::IfPaletteEntry], 1);
    EXPECT_EQ(found[UIPart::FunctionTab], 2);
    // The function look's tabs stand for the function panels' views.
    std::vector<const GameObject*> open = {canvas.canvas};
    std::vector<const GameObject*> views;
    while (!open.empty()) {
        const GameObject* g = open.back();
        open.pop_back();
        if (auto* hint = g->GetComponent<UIRenderHint>(); hint && hint->part == UIPart::FunctionTab)
            views.push_back(hint->openWhileShown.get());
        for (auto& c : g->children()) open.push_back(c.get());
    }
    ASSERT_EQ(views.size(), 2u);
    std::set<const GameObject*> expected = {canvas.commandManager->functionOnePanelView.get(),
                                            canvas.commandManager->functionTwoPanelView.get()};
    EXPECT_EQ(std::set<const GameObject*>(views.begin(), views.end()), expected);
}

}  // namespace
