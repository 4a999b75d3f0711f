/*
 * Builds the block-editing canvas in code: the three program panels, the palette, the model
 * blocks, the side buttons and the chooser backdrop. Build makes the CommandManager first, hands
 * it references to the objects as they are created, and calls its two Fix methods once the wiring
 * is complete. Blocks come from BlockTemplate, which makes a command's template on first request
 * and registers it under a resource path, so palette entries and models draw on the same one.
 * Button handlers reach the manager and the history through Refs that they test before use.
 */
#include "scenes/EditingCanvasBuilder.h"

#include "editor/ActionBlocks.h"
#include "editor/ActionBlocksAnswer.h"
#include "editor/BlockSettingButton.h"
#include "editor/CommandHistory.h"
#include "editor/CommandManager.h"
#include "editor/IfActionBlock.h"
#include "editor/KeyboardPlay.h"
#include "editor/LoopActionBlock.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/RenderHint.h"
#include "engine/Resources.h"
#include "engine/UICanvas.h"
#include "engine/UIGraphics.h"
#include "engine/UILayout.h"
#include "engine/UIGeometry.h"
#include "engine/UIScrollRect.h"
#include "scenes/PanelScrollIndicator.h"
#include "engine/UISelectable.h"
#include "scenes/SceneParts.h"
#include "scenes/UsedUpLook.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

using sceneparts::AddImage;
using sceneparts::AddLabel;
using sceneparts::Fill;

namespace {

// Joined with BlockName to form a template's resource path, such as
// "Prefabs/Commands/LoopCommand".
constexpr const char* kTemplateFolder = "Prefabs/Commands/";
constexpr float kBlockWidth = CommandManager::kBlockWidthRoot;
constexpr float kBlockHeight = panellayout::kBlockHeight;
// The height of a Loop or If template. It must exceed kHeaderHeight by more than 10, because the
// bottom edge's touch volume is what remains under the header less 10.
constexpr float kContainerHeight = CommandManager::kContainerPadding;
constexpr float kHeaderHeight = 100;  // a Loop's or If's header above the blocks it holds
constexpr float kReaderWidth = 600;
constexpr float kReaderHeight = 1000;

// Where the two anchors differ along an axis, size is added to the parent's size instead of being
// the size itself: {-20, -90} on the 600 by 1000 reader gives 580 by 910. Where they coincide, as
// in At, size is the plain width or height.
GameObject* Rect(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                 Vector2 size, Vector2 position = {0, 0}) {
    GameObject* g = GameObject::Create(name, parent);
    g->rect.anchorMin = anchorMin;
    g->rect.anchorMax = anchorMax;
    g->rect.pivot = pivot;
    g->rect.sizeDelta = size;
    g->rect.anchoredPosition = position;
    return g;
}

// An object at one anchor point of its parent.
GameObject* At(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pivot, Vector2 size,
               Vector2 position = {0, 0}) {
    return Rect(name, parent, anchor, anchor, pivot, size, position);
}

// The centre is measured from the object's pivot, so an object pivoted at its top needs a negative
// y to put the volume over its middle. As a trigger the volume detects contact without blocking
// anything.
engine::Collider* AddVolume(GameObject* g, Vector3 centre, Vector3 size) {
    auto* volume = g->AddComponent<engine::Collider>();
    volume->isTrigger = true;
    volume->center = centre;
    volume->size = size;
    return volume;
}

// The result can be empty. Build relies on that to tell the entries that show a picture alone from
// those with a word.
std::string CommandKey(CommandActions command) { return std::string(CommandLabelKey(command)); }

// The look and the nested list of a Loop or If template.
struct ContainerParts {
    // Fills the block and carries the body picture, the header and the place for the nested
    // blocks.
    GameObject* items = nullptr;
    GameObject* header = nullptr;
    GameObject* childParent = nullptr;
    GameObject* bottomLine = nullptr;
    // The list's place beside the block. It is kept apart from the list because the list may stand
    // outside the block while it is open.
    GameObject* listHome = nullptr;
    GameObject* list = nullptr;
};

// Shared by the Loop and If templates; kind prefixes the object names and selects the sprites. The
// grid goes back through the reference parameter because its cell size and column count differ
// between the two, and the caller has to set them.
ContainerParts AddContainerParts(GameObject* block, const std::string& kind, Vector2 listSize,
                                 engine::GridLayoutGroup*& grid) {
    ContainerParts parts;
    parts.items = Fill(kind + "Items", block);
    parts.items->AddComponent<engine::UIRenderHint>(engine::UIPart::BlockBody);
    AddImage(parts.items, "Commands/" + kind + "Body", engine::Color::white(), false);
    // The header spans the block at every level's width, so its setting stays on the block.
    parts.header = Rect(kind + "Header", parts.items, {0, 1}, {1, 1}, {0, 1}, {0, kHeaderHeight});
    // The blocks inside stand from the header down; x is measured from the list's centre.
    parts.childParent = At(kind + "ChildParent", parts.items, {0, 1}, {0.5f, 1}, {kBlockWidth, 10},
                           {kBlockWidth / 2, -kHeaderHeight});
    // Pivoted at its top and moved down by 3, the line covers the strip from 3 to 9 below the
    // block's lower edge.
    parts.bottomLine = Rect(kind + "BottomLine", block, {0, 0}, {1, 0}, {0.5f, 1}, {0, 6}, {0, -3});
    AddImage(parts.bottomLine, "Commands/InsertLine", engine::Color::white(), false);
    parts.bottomLine->SetActive(false);
    // The bottom edge: dropping on it places a block right after the Loop or If.
    float bottom = kContainerHeight - kHeaderHeight;
    // Anchored to the block's lower left corner, so it follows the bottom edge down when the block
    // grows around its contents. Its height is what an empty container has left under the header.
    GameObject* edge = At("BottomCollider", block, {0, 0}, {0, 0}, {kBlockWidth, bottom});
    edge->layer = CommandManager::kPlacedBlockLayer;
    // The volume stops 5 short of the strip at top and bottom, which keeps it off the header
    // above. Its width is a fixed 400, whatever kBlockWidth is.
    AddVolume(edge, {kBlockWidth / 2 - 2, bottom / 2, 0}, {400, bottom - 10, 250});
    // The chooser list, beside the block's header (to the left, over the palette).
    parts.listHome = At(kind + "ButtonsContainerParent", block, {0, 1}, {1, 1}, {10, 10}, {-10, 0});
    // Pinned by its top right corner, so a larger list spreads left and down, away from the block.
    parts.list = At(kind + "ButtonsContainer", parts.listHome, {1, 1}, {1, 1}, listSize);
    parts.list->AddComponent<engine::UIRenderHint>(engine::UIPart::ChooserList);
    AddImage(parts.list, "Commands/" + kind + "ListBackground");
    grid = parts.list->AddComponent<engine::GridLayoutGroup>();
    grid->padding.top = LoopActionBlock::kListTopOffset;
    grid->padding.left = 10;
    grid->spacing = {10, 10};
    parts.list->SetActive(false);
    return parts;
}

// Makes a new template on each call, so callers should go through BlockTemplate, which keeps the
// first one. The marks and locks common to all commands are added first; Loop and If then get
// their body, header and chooser list, with their component's fields pointing at those parts.
GameObject* MakeBlockTemplate(CommandActions command) {
    const std::string name = EditingCanvasBuilder::BlockName(command);
    const bool container = IsLoopOrIf(command);
    GameObject* block = GameObject::CreateTemplate(name);
    block->layer = CommandManager::kPlacedBlockLayer;
    // With anchor and pivot at the top left, a block that becomes taller grows downward while its
    // top edge stays in place.
    block->rect.anchorMin = block->rect.anchorMax = block->rect.pivot = {0, 1};
    block->rect.sizeDelta = {kBlockWidth, container ? kContainerHeight : kBlockHeight};
    AddImage(block, "Commands/Block_" + name);
    // A container has the same touch size as a plain block, only with another centre. Its lower
    // edge has a volume of its own, the BottomCollider.
    AddVolume(block, container ? CommandManager::kContainerTouchCentre : CommandManager::kBlockTouchCentre,
              CommandManager::kBlockTouchSize);

    // Placed blocks carry ActionBlocksAnswer, while palette entries carry ActionBlocks;
    // commandAction names the command in both.
    auto* answer = block->AddComponent<ActionBlocksAnswer>();
    answer->commandAction = command;

    // Loop and If have their words in the header, so only plain blocks get an icon and a text
    // here. The icon takes x from 20 to 100 and the text from 120 to 420.
    GameObject* labelHolder = container ? nullptr : block;
    if (labelHolder) {
        GameObject* icon = At("ActionImage", block, {0, 0.5f}, {0, 0.5f}, {80, 80}, {20, 0});
        AddImage(icon, "Commands/Icon_" + name, engine::Color::white(), false);
        GameObject* text = At("ActionText", block, {0, 0.5f}, {0, 0.5f}, {300, 80}, {120, 0});
        AddLabel(text, CommandKey(command));
    }

    GameObject* line = Rect("Line", block, {0, 0}, {1, 0}, {0.5f, 1}, {0, 6}, {0, -3});
    AddImage(line, "Commands/InsertLine", engine::Color::white(), false);
    line->SetActive(false);
    answer->line = line;

    // Stands wholly outside the block, from 64 to 4 left of its edge, so it covers neither icon
    // nor word.
    GameObject* arrow = At("ArrowHighlight", block, {0, 1}, {1, 1}, {60, 60}, {-4, -20});
    AddImage(arrow, "Commands/RunArrow", engine::Color::white(), false);
    arrow->SetActive(false);
    answer->arrowHighlight = arrow;

    GameObject* mishap = At("MishapMark", block, {1, 1}, {1, 1}, {56, 56}, {-10, -10});
    AddImage(mishap, "Commands/MishapMark", engine::Color::white(), false);
    mishap->SetActive(false);
    answer->mishapMark = mishap;

    // The tube and both locks share one holder at the block's top left corner, so switching the
    // holder shows or hides them together. They are pinned by their right edges and extend to the
    // left of the block.
    GameObject* tubeHolder = At("LockTubeParent", block, {0, 1}, {1, 1}, {10, 10});
    tubeHolder->AddComponent<engine::UIRenderHint>(engine::UIPart::LockTube);
    GameObject* tube = At("TubeLock", tubeHolder, {1, 1}, {1, 1}, {ActionBlocksAnswer::kTubeWidthRoot, 96});
    tube->AddComponent<engine::UIRenderHint>(engine::UIPart::LockTubePipe);
    AddImage(tube, "Commands/LockTube", engine::Color::white(), false);
    // The 48 high locks start 24 down, which centres them on the 96 high tube. This one covers x
    // from -52 to -4 and the chain lock from -108 to -60, leaving 8 between them.
    GameObject* lockImage = At("LockImage", tubeHolder, {1, 1}, {1, 1}, {48, 48}, {-4, -24});
    AddImage(lockImage, "Commands/Lock", engine::Color::white(), false);
    GameObject* chainLock = At("ChainLockImage", tubeHolder, {1, 1}, {1, 1}, {48, 48}, {-60, -24});
    AddImage(chainLock, "Commands/ChainLock", engine::Color::white(), false);
    chainLock->AddComponent<engine::UIRenderHint>(engine::UIPart::LockTubeChain);
    tubeHolder->SetActive(false);
    answer->tubeLock = tube;
    answer->lockImage = lockImage;
    answer->chainLockImage = chainLock;

    if (command == CommandActions::Loop) {
        auto* loop = block->AddComponent<LoopActionBlock>();
        engine::GridLayoutGroup* grid = nullptr;
        ContainerParts parts = AddContainerParts(block, "Loop", {310, 330}, grid);
        // Three cells of 90 and two gaps of 10 make 290; the left padding of 10 and an equal
        // margin at the right give the list's width of 310. The six entries fill two rows.
        grid->cellSize = {90, 90};
        grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 3;
        loop->loopItems = parts.items;
        loop->loopChildParent = parts.childParent;
        loop->bottomLine = parts.bottomLine;
        loop->loopButtonsContainerParent = parts.listHome;
        loop->loopButtonsContainer = parts.list;

        AddLabel(At("LoopLabel", parts.header, {0, 0.5f}, {0, 0.5f}, {200, 80}, {20, 0}), WordKeys::Loop);
        GameObject* field = At("LoopNumberField", parts.header, {1, 0.5f}, {1, 0.5f}, {120, 80}, {-20, 0});
        AddImage(field, "Commands/LoopNumberField");
        // The button holds the block it belongs to, and its kind says what a press does. The
        // entries of the list below use the same component with another kind and a value.
        auto* open = field->AddComponent<BlockSettingButton>();
        open->kind = BlockSettingButton::Kind::OpenLoopCount;
        open->loop = loop;
        GameObject* number = Fill("LoopNumber", field);
        loop->loopNumber = AddLabel(number, LoopActionBlock::LoopCountText(1), 44);
        // The lock sits on the field's corner, so the locked count stays readable.
        GameObject* lock = At("LoopNumberLock", field, {1, 1}, {0.5f, 0.5f}, {40, 40}, {-4, -4});
        AddImage(lock, "Commands/Lock", engine::Color::white(), false);
        lock->SetActive(false);
        loop->loopNumberLock = lock;
        // Left of the count: the pass the run is on.
        GameObject* badge = At("LoopPassBadge", parts.header, {1, 0.5f}, {1, 0.5f}, {100, 64}, {-148, 0});
        // The count field occupies the last 140 of the header, 120 of width and 20 of margin, so
        // the badge's right edge at 148 leaves a gap of 8.
        AddImage(badge, "Commands/PassCounterPanel", engine::Color::white(), false);
        loop->loopPass = AddLabel(Fill("LoopPassText", badge), "", 34);
        loop->loopPassBadge = badge;
        badge->SetActive(false);

        // The entries are laid out by the grid in this order. 999 is the value used for the
        // infinite count, and its entry is named accordingly instead of by number.
        for (int count : {1, 2, 3, 4, 5, 999}) {
            std::string entryName = count == 999 ? "LoopCountInfinity" : "LoopCount" + std::to_string(count);
            GameObject* entry = At(entryName, parts.list, {0, 1}, {0, 1}, {90, 90});
            AddImage(entry, "Commands/LoopCountButton");
            // Uses the same text function as the count field, so an entry and the field show a
            // given count alike.
            AddLabel(Fill("Text", entry), LoopActionBlock::LoopCountText(count), 40);
            auto* choose = entry->AddComponent<BlockSettingButton>();
            choose->kind = BlockSettingButton::Kind::LoopCount;
            choose->value = count;
            choose->loop = loop;
        }
    } else if (command == CommandActions::If) {
        auto* test = block->AddComponent<IfActionBlock>();
        engine::GridLayoutGroup* grid = nullptr;
        ContainerParts parts = AddContainerParts(block, "If", {320, 470}, grid);
        // One cell of 300 with 10 at each side gives the list's width of 320. Four rows of 80 with
        // three gaps take 350 of its height of 470; the other 120 is for the top offset and the
        // margin below.
        grid->cellSize = {300, 80};
        grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 1;
        test->ifItems = parts.items;
        test->ifChildParent = parts.childParent;
        test->bottomLine = parts.bottomLine;
        test->ifButtonsContainerParent = parts.listHome;
        test->ifButtonsContainer = parts.list;
        // The order must follow IfTypeEnum's values 1 to 4, since the picture is looked up at the
        // value minus one. The first one is also what a new block's field shows.
        test->ifConditionImages = {"Conditions/GoodCrystal", "Conditions/CanGoLeft", "Conditions/CanGoRight",
                                   "Conditions/CantGoForward"};

        AddLabel(At("IfLabel", parts.header, {0, 0.5f}, {0, 0.5f}, {150, 80}, {20, 0}), EditingCanvasBuilder::kIfWordKey);
        GameObject* field = At("IfConditionField", parts.header, {1, 0.5f}, {1, 0.5f}, {260, 80}, {-20, 0});
        test->ifImage = AddImage(field, test->ifConditionImages[0]);
        field->AddComponent<engine::UIRenderHint>(engine::UIPart::IfCondition);
        // The chosen condition's words beside its picture; the block writes them (they are the
        // words of its list entry, which may stand outside the block while the list is open).
        engine::Label* words = AddLabel(Fill("IfConditionText", field), "", 26);
        words->fontStyle = engine::FontStyle::Bold;
        words->color = engine::Color(50.0f / 255, 50.0f / 255, 50.0f / 255, 1);
        test->ifConditionText = words;
        auto* open = field->AddComponent<BlockSettingButton>();
        open->kind = BlockSettingButton::Kind::OpenIfCondition;
        open->condition = test;
        GameObject* lock = At("IfConditionLock", field, {1, 1}, {0.5f, 0.5f}, {40, 40}, {-4, -4});
        AddImage(lock, "Commands/Lock", engine::Color::white(), false);
        lock->SetActive(false);
        test->ifConditionLock = lock;

        // Condition values start at 1 and the pictures at 0: condition 3 takes picture 2,
        // "Conditions/CanGoRight".
        for (int condition = 1; condition <= 4; ++condition) {
            GameObject* entry = At("IfCondition" + std::to_string(condition), parts.list, {0, 1}, {0, 1}, {300, 80});
            AddImage(entry, test->ifConditionImages[condition - 1]);
            AddLabel(Fill("Text", entry), std::string(IfConditionLabelKey(static_cast<IfTypeEnum>(condition))), 30);
            auto* choose = entry->AddComponent<BlockSettingButton>();
            choose->kind = BlockSettingButton::Kind::IfCondition;
            choose->value = condition;
            choose->condition = test;
            // Stored in the order of the values, so the entry of condition n is at index n - 1,
            // like the pictures.
            test->conditionsObject.emplace_back(entry);
        }
    }
    return block;
}

// What MakePanel hands to Build for wiring into the manager. The view is the whole panel that is
// shown or hidden; the content is the scrolled object inside it that holds the blocks. closeButton
// stays null for a panel made without one.
struct PanelParts {
    GameObject* view = nullptr;
    GameObject* content = nullptr;
    GameObject* barLine = nullptr;
    engine::Label* limitText = nullptr;
    engine::Label* moveLimitText = nullptr;
    engine::ScrollRect* scroll = nullptr;
    GameObject* closeButton = nullptr;
};

// Makes one panel: a view with a top zone for counters, a scrolling window under it and a scroll
// bar at its side. All panels take the same place in the reader, so Build leaves just one view
// active. The prefix keeps their object names apart.
PanelParts MakePanel(GameObject* reader, const std::string& prefix, bool withCloseButton) {
    PanelParts p;
    // The view is 910 high and its centre lies 35 below the reader's, so it leaves 80 free at the
    // top and 10 at the bottom. The tabs are 70 high and fit above it.
    p.view = Rect(prefix + "PanelView", reader, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -90}, {0, -35});
    AddImage(p.view, "Commands/PanelFrame", engine::Color::white(), false);
    // A volume has a fixed size and does not stretch with anchors, so the view's width is worked
    // out here. The 20 must match the one in the view's size above.
    const float width = kReaderWidth - 20;

    // The zone above the first block.
    GameObject* zone = Rect(prefix + "1stChildCollider", p.view, {0, 1}, {1, 1}, {0.5f, 1},
                            {0, EditingCanvasBuilder::kTopZoneHeight});
    // The zone, the list and the window's area share this layer, which separates them from the
    // blocks on kPlacedBlockLayer.
    zone->layer = CommandManager::kPanelAreaLayer;
    AddVolume(zone, {0, -EditingCanvasBuilder::kTopZoneHeight / 2, 0}, {width, EditingCanvasBuilder::kTopZoneHeight, 250});
    p.barLine = Rect(prefix + "FirstBarLine", zone, {0, 0}, {1, 0}, {0.5f, 0}, {-40, 8}, {0, 2});
    AddImage(p.barLine, "Commands/InsertLine", engine::Color::white(), false);
    p.barLine->SetActive(false);
    p.limitText = AddLabel(At(prefix + "LimitText", zone, {1, 0.5f}, {1, 0.5f}, {160, 50}, {-20, 0}), "0");
    // The zone shows one counter: the moving copy takes no room.
    p.moveLimitText = AddLabel(At(prefix + "MoveLimitText", zone, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}), "0");
    if (withCloseButton) {
        p.closeButton = At("Close" + prefix + "Button", zone, {0, 0.5f}, {0, 0.5f}, {50, 50}, {10, 0});
        AddImage(p.closeButton, "Commands/CloseButton");
        // The handler is added by Build, because each function panel closes through a different
        // manager method.
        p.closeButton->AddComponent<engine::Button>();
    }

    // The visible window and the list it scrolls.
    GameObject* viewport = Rect(prefix + "Viewport", p.view, {0, 0}, {1, 1}, {0.5f, 1},
                                {0, -EditingCanvasBuilder::kTopZoneHeight}, {0, -EditingCanvasBuilder::kTopZoneHeight});
    // The window was moved down by the zone's height and made shorter by the same amount, so its
    // lower edge still meets the view's.
    AddImage(viewport, "Commands/PanelBackground");
    // Cuts off the blocks scrolled past the window, which would otherwise be drawn over the zone
    // above.
    viewport->AddComponent<engine::RectMask>();
    // Starts with just the bottom padding as its height, the size of an empty list. It hangs from
    // the window's top centre, so added height extends it downward.
    p.content = At(prefix + "CommandsParent", viewport, {0.5f, 1}, {0.5f, 1},
                   {EditingCanvasBuilder::kPanelContentWidth, CommandManager::kPanelBottomPadding});
    p.content->layer = CommandManager::kPanelAreaLayer;
    // The content area is the window itself: it stays where it is while the list scrolls, so
    // a block dropped anywhere in the window lands in the list however far it is scrolled.
    GameObject* area = Fill(prefix + "CommandsParentArea", viewport);
    // The area was created after the list, so it is moved to the front of the child order to lie
    // behind the blocks.
    area->transform.SetAsFirstSibling();
    area->layer = CommandManager::kPanelAreaLayer;
    // The window is stretched, so its sizeDelta holds a difference and not its size; the real size
    // has to be measured. This happens once, after the rects of the reader, the view and the
    // window have been set.
    const Vector2 window = engine::UI::LocalSize(viewport);
    AddVolume(area, {0, 0, 0}, {window.x, window.y, 250});
    p.scroll = viewport->AddComponent<engine::ScrollRect>();
    p.scroll->content = p.content;
    p.scroll->viewport = viewport;
    p.scroll->horizontal = false;
    // A list longer than its window shows a bar at the window's right edge.
    GameObject* bar = Rect(prefix + "ScrollIndicator", p.view, {1, 0}, {1, 1}, {1, 0.5f},
                           {14, -EditingCanvasBuilder::kTopZoneHeight - 24}, {-8, -EditingCanvasBuilder::kTopZoneHeight / 2});
    // The indicator sits on the view and not on the bar, so it is not switched off together with
    // the bar. The bar is 24 shorter than the window and centred on it, which leaves 12 free at
    // each end.
    auto* indicator = p.view->AddComponent<PanelScrollIndicator>();
    indicator->scroll = p.scroll;
    indicator->bar = bar->AddComponent<engine::Scrollbar>();
    indicator->bar->interactable = false;
    // Only a sign: a finger on it scrolls the list as anywhere in the window.
    bar->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    bar->SetActive(false);
    return p;
}

}  // namespace

// These names go into template paths, sprite names such as "Commands/Block_LoopCommand" and object
// names, so a changed string also needs sprites of the new name.
std::string EditingCanvasBuilder::BlockName(CommandActions command) {
    switch (command) {
        case CommandActions::Up: return "UpCommand";
        case CommandActions::Down: return "DownCommand";
        case CommandActions::Left: return "LeftCommand";
        case CommandActions::Right: return "RightCommand";
        case CommandActions::RotateLeft: return "RotateLeftCommand";
        case CommandActions::RotateRight: return "RotateRightCommand";
        case CommandActions::Forward: return "ForwardCommand";
        case CommandActions::Collect: return "CollectCommand";
        case CommandActions::Jump: return "JumpCommand";
        case CommandActions::Loop: return "LoopCommand";
        case CommandActions::If: return "IfCommand";
        case CommandActions::Stop: return "StopCommand";
        case CommandActions::FunctionOne: return "FunctionOneCommand";
        case CommandActions::FunctionTwo: return "FunctionTwoCommand";
        // Listed in place of a default label, so a compiler can still warn when a new command has
        // no case. This value and unlisted ones get a numbered name below.
        case CommandActions::TotalCommands: break;
    }
    return "Command" + std::to_string(static_cast<int>(command));
}

// The order is the palette's order on screen, filled row by row in two columns: Up and Down, then
// Left and Right, and so on for seven rows. The model blocks are made from the same list, so a
// command added here gets both.
const std::vector<CommandActions>& EditingCanvasBuilder::PaletteCommands() {
    using A = CommandActions;
    static const std::vector<CommandActions> commands{A::Up,      A::Down, A::Left,        A::Right,
                                                      A::Forward, A::RotateLeft, A::RotateRight, A::Jump,
                                                      A::Collect, A::Stop, A::Loop,        A::If,
                                                      A::FunctionOne, A::FunctionTwo};
    return commands;
}

// Looks for a registered template first and makes one only if there is none. The object returned
// is shared, so copy it with Instantiate; a change to it would show in later copies.
GameObject* EditingCanvasBuilder::BlockTemplate(CommandActions command) {
    const std::string path = kTemplateFolder + BlockName(command);
    if (GameObject* known = engine::Resources::Load(path)) return known;
    GameObject* made = MakeBlockTemplate(command);
    engine::Resources::RegisterTemplate(path, made);
    return made;
}

// Looks through the palette's direct children by their ActionBlocks component. The result is null
// before the palette exists and for a command without an entry, so callers have to check it.
GameObject* EditingCanvas::PaletteEntry(CommandActions command) const {
    if (!palette) return nullptr;
    for (const auto& child : palette->children())
        if (auto* entry = child->GetComponent<ActionBlocks>(); entry && entry->commandAction == command)
            return child.get();
    return nullptr;
}

// The order matters: the manager must exist before the handlers that capture it, and its fields
// must be filled before the Fix calls at the end. The returned struct gives the caller the main
// objects.
EditingCanvas EditingCanvasBuilder::Build(GameObject* parent) {
    EditingCanvas built;
    GameObject* root = GameObject::Create("EditingCanvas", parent);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 1;
    built.canvas = root;

    GameObject* managerObject = GameObject::Create("CommandManager", root);
    CommandManager* manager = managerObject->AddComponent<CommandManager>();
    built.commandManager = manager;
    // The handlers below capture this Ref and not the raw pointer, so a press after the manager is
    // gone does nothing.
    Ref<CommandManager> managerRef(manager);

    // The panels' frame with the function tabs and one view per panel.
    GameObject* reader = At("CommandsReader", root, {1, 0.5f}, {1, 0.5f}, {kReaderWidth, kReaderHeight}, {-30, 0});
    AddImage(reader, "Commands/ReaderFrame", engine::Color::white(), false);
    built.reader = reader;
    manager->commandsReaderAnimator = reader->AddComponent<engine::Animator>();
    // Two looks of the same tab strip lie in one place, and the main look is the one shown at
    // first. In each, the tabs cover x from 10 to 290 and from 310 to 590 of the reader's 600.
    GameObject* tabsMain = Rect("FunctionTabsMainLook", reader, {0, 1}, {1, 1}, {0.5f, 1}, {0, 70});
    GameObject* tabsFunction = Rect("FunctionTabsFunctionLook", reader, {0, 1}, {1, 1}, {0.5f, 1}, {0, 70});
    std::vector<engine::UIRenderHint*> functionTabs;  // of the function look: one, two
    for (GameObject* tabs : {tabsMain, tabsFunction}) {
        bool open = tabs == tabsFunction;
        GameObject* tabOne = At("FunctionOneTab", tabs, {0, 0.5f}, {0, 0.5f}, {280, 60}, {10, 0});
        GameObject* tabTwo = At("FunctionTwoTab", tabs, {1, 0.5f}, {1, 0.5f}, {280, 60}, {-10, 0});
        AddImage(tabOne, open ? "Commands/TabFunctionOneOpen" : "Commands/TabFunctionOne", engine::Color::white(), false);
        AddImage(tabTwo, open ? "Commands/TabFunctionTwoOpen" : "Commands/TabFunctionTwo", engine::Color::white(), false);
        if (open)
            for (GameObject* tab : {tabOne, tabTwo})
                functionTabs.push_back(tab->AddComponent<engine::UIRenderHint>(engine::UIPart::FunctionTab));
    }
    tabsFunction->SetActive(false);
    manager->functionTabsMainLook = tabsMain;
    manager->functionTabsFunctionLook = tabsFunction;

    PanelParts main = MakePanel(reader, "Main", false);
    PanelParts one = MakePanel(reader, "FunctionOne", true);
    PanelParts two = MakePanel(reader, "FunctionTwo", true);
    // The main panel is the one open at the start, in agreement with currentMainPanel below.
    one.view->SetActive(false);
    two.view->SetActive(false);
    // The panel fields take the content objects that hold the blocks, while the PanelView fields
    // further down take the frames around them.
    manager->mainPanel = main.content;
    manager->functionOne = one.content;
    manager->functionTwo = two.content;
    manager->currentMainPanel = main.content;
    manager->mainPanelView = main.view;
    manager->functionOnePanelView = one.view;
    manager->functionTwoPanelView = two.view;
    // Relies on the order in which the loop above added the tabs: function one at 0, function two
    // at 1.
    functionTabs[0]->openWhileShown = one.view;
    functionTabs[1]->openWhileShown = two.view;
    manager->mainPanelScrollRect = main.scroll;
    manager->functionOneScrollRect = one.scroll;
    manager->functionTwoScrollRect = two.scroll;
    manager->firstBarLine = main.barLine;
    manager->functionOneBarLine = one.barLine;
    manager->functionTwoBarLine = two.barLine;
    manager->commandsLimitText = main.limitText;
    manager->moveCommandsLimitText = main.moveLimitText;
    manager->functionOneLimitText = one.limitText;
    manager->moveFunctionOneLimitText = one.moveLimitText;
    manager->functionTwoLimitText = two.limitText;
    manager->moveFunctionTwoLimitText = two.moveLimitText;
    built.closeFunctionOneButton = one.closeButton;
    built.closeFunctionTwoButton = two.closeButton;
    // The button exists because this panel was made with withCloseButton set; the main panel's
    // closeButton is null.
    one.closeButton->GetComponent<engine::Button>()->onClick.AddListener([managerRef] {
        if (managerRef) managerRef->CloseFunctionOnePanel();
    });
    two.closeButton->GetComponent<engine::Button>()->onClick.AddListener([managerRef] {
        if (managerRef) managerRef->CloseFunctionTwoPanel();
    });
    // Outside the list, at the panels' lower left, so that it never covers a block.
    GameObject* clear = At("ClearButton", reader, {0, 0}, {1, 0}, {80, 80}, {-12, 140});
    AddImage(clear, "Commands/ClearButton");
    clear->AddComponent<engine::Button>()->onClick.AddListener([managerRef] {
        if (managerRef) managerRef->ClearAllCommands();
    });
    built.clearButton = clear;

    // Undo and redo, above the clear button.
    auto* history = manager->gameObject()->AddComponent<CommandHistory>();
    built.history = history;
    Ref<CommandHistory> historyRef(history);
    // The three side buttons are 80 high with gaps of 10: clear from 140 to 220, redo from 230 to
    // 310 and undo from 320 to 400.
    GameObject* undo = At("UndoButton", reader, {0, 0}, {1, 0}, {80, 80}, {-12, 320});
    AddImage(undo, "Commands/UndoButton");
    undo->AddComponent<engine::Button>()->onClick.AddListener([historyRef] {
        if (historyRef) historyRef->Undo();
    });
    GameObject* redo = At("RedoButton", reader, {0, 0}, {1, 0}, {80, 80}, {-12, 230});
    AddImage(redo, "Commands/RedoButton");
    redo->AddComponent<engine::Button>()->onClick.AddListener([historyRef] {
        if (historyRef) historyRef->Redo();
    });
    history->undoButton = undo;
    history->redoButton = redo;
    built.undoButton = undo;
    built.redoButton = redo;

    // The palette, drawn above the panels so that a dragged block passes over them.
    // Left, under the profile header and above the camera slider.
    GameObject* palette = At("ButtonsContainer", root, {0, 0.5f}, {0, 0.5f}, {500, 780}, {30, -15});
    built.palette = palette;
    manager->buttonsContainer = palette;
    manager->commandPalette = palette;
    auto* grid = palette->AddComponent<engine::GridLayoutGroup>();
    // Two columns take 10 + 230 + 20 + 230 = 490 of the palette's width of 500. Seven rows of 100
    // with six gaps of 8 and the top padding take 758 of its height of 780, so an eighth row would
    // not fit.
    grid->cellSize = {230, 100};
    grid->spacing = {20, 8};
    grid->padding.left = 10;
    grid->padding.top = 10;
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    manager->buttonsLayoutGroup = grid;
    for (CommandActions command : PaletteCommands()) {
        GameObject* entry = At(BlockName(command) + "Button", palette, {0, 1}, {0.5f, 0.5f}, {230, 100});
        AddImage(entry, "Commands/Button_" + BlockName(command));
        auto* block = entry->AddComponent<ActionBlocks>();
        block->commandAction = command;
        block->dragBlockPrefab = BlockTemplate(command);
        std::string key = CommandKey(command);
        // Tested before the key, so that the If entry takes kIfWordKey even when CommandKey gives
        // it a word.
        if (command == CommandActions::If) {
            // The If entry shows its picture at the left and its word beside it.
            entry->AddComponent<engine::UIRenderHint>(engine::UIPart::IfPaletteEntry);
            AddLabel(At("ActionText", entry, {0.5f, 0.5f}, {0.5f, 0.5f}, {120, 80}, {30, 0}), kIfWordKey, 28);
        } else if (!key.empty()) {
            // The picture its placed block has, at the left, and the word beside it.
            GameObject* icon = At("ActionImage", entry, {0, 0.5f}, {0, 0.5f}, {56, 56}, {12, 0});
            AddImage(icon, "Commands/Icon_" + BlockName(command), engine::Color::white(), false);
            AddLabel(At("ActionText", entry, {0.5f, 0.5f}, {0.5f, 0.5f}, {160, 80}, {30, 0}), key, 28);
        } else {
            // A function call shows its picture alone, drawn as a child so that the key letter
            // beside it does not take its place.
            GameObject* icon = At("ActionImage", entry, {0.5f, 0.5f}, {0.5f, 0.5f}, {150, 80}, {0, 0});
            AddImage(icon, "Commands/Button_" + BlockName(command), engine::Color::white(), false);
        }
        // The key that adds the block, in its top left corner.
        if (int letter = KeyboardPlay::KeyOf(command))
            AddLabel(At("KeyLetter", entry, {0, 1}, {0, 1}, {40, 34}, {4, -2}), std::string(1, static_cast<char>(letter - 'a' + 'A')), 24);
        GameObject* badge = At("CommandLimit", entry, {1, 1}, {0.5f, 0.5f}, {50, 50}, {-10, -10});
        AddImage(badge, "Commands/Badge", engine::Color::white(), false);
        block->commandLimit = AddLabel(Fill("CommandLimitText", badge), std::to_string(block->countLimit), 26);
        block->commandLimitObjet = badge;
        badge->AddComponent<engine::CanvasGroup>()->ignoreParentGroups = true;  // bright on a used-up entry
        entry->AddComponent<UsedUpLook>();
        // A function call is not counted: its entry has no count to show.
        if (IsFunctionCall(command)) badge->SetActive(false);
        // This is the Loop's palette entry, not its template or a placed block.
        if (command == CommandActions::Loop) manager->loopActionBlock = entry;
    }
    // The entries are placed once and the grid is then switched off. Left on, it could lay them
    // out again and close the gap when an entry is hidden or taken out.
    grid->Rebuild();
    grid->SetEnabled(false);

    // The hidden model blocks copied for a stage's preset program.
    GameObject* models = GameObject::Create("CommandsAnswerContainer", root);
    // The copies are named explicitly, so their names match BlockName whatever name Instantiate
    // gives a copy.
    for (CommandActions command : PaletteCommands()) GameObject::Instantiate(BlockTemplate(command), models)->name = BlockName(command);
    models->SetActive(false);
    manager->commandsAnswerContainer = models;
    built.models = models;

    // The dimmed backdrop behind an open chooser list; a tap on it closes the list.
    GameObject* backdrop = Fill("TempLoopContainer", root);
    AddImage(backdrop, "", engine::Color(0, 0, 0, 0.6f));
    backdrop->AddComponent<engine::Button>()->onClick.AddListener([managerRef] {
        if (managerRef) managerRef->TempLoopContainerButton();
    });
    // Created last under the root, the backdrop is drawn over both panels and palette, so it has
    // to stay hidden until a list opens.
    backdrop->SetActive(false);
    manager->tempLoopContainer = backdrop;
    built.backdrop = backdrop;

    // Both calls come last, when the panels, the palette, the models and the backdrop have all
    // been assigned to the manager.
    manager->FixLoopCommand();
    manager->FixCommandsPosition();
    return built;
}
