/*
 * Lets the editor be played from the keyboard, with a focus that moves through three groups:
 * palette, program and buttons. Update passes key presses to HandleKey, which moves the focus,
 * adds, removes or carries blocks, or clicks buttons. Item lists are rebuilt from the scene on
 * each use, so focus_ and cursor_ may name something that has gone; LateUpdate repairs the focus
 * and then places the ring. cursor_ remembers the last place in the program while the focus is
 * elsewhere. Between Activate and Drop a block is held, and keys act on the move alone.
 */
#include "editor/KeyboardPlay.h"

#include "editor/ActionBlocks.h"
#include "editor/ActionBlocksAnswer.h"
#include "editor/CommandHistory.h"
#include "editor/CommandManager.h"
#include "editor/EditingGate.h"
#include "editor/EditorLayout.h"
#include "editor/EditorTutorial.h"
#include "editor/IfActionBlock.h"
#include "editor/LoopActionBlock.h"
#include "engine/UICanvas.h"
#include "engine/UIGeometry.h"
#include "engine/UIGraphics.h"
#include "engine/UISelectable.h"

#include <algorithm>

using engine::GameObject;
using engine::KeyPress;
namespace Key = engine::Key;

namespace {

struct CommandKey {
    CommandActions command;
    int key;
};
// KeyOf and HandleKey both read this table, so a key changed here changes in both. Two commands
// must not share a key, because HandleKey acts on each matching row.
constexpr CommandKey kCommandKeys[] = {
    {CommandActions::Up, 'n'},          {CommandActions::Down, 's'},        {CommandActions::Left, 'w'},
    {CommandActions::Right, 'e'},       {CommandActions::Forward, 'f'},     {CommandActions::RotateLeft, 'l'},
    {CommandActions::RotateRight, 'r'}, {CommandActions::Jump, 'j'},        {CommandActions::Collect, 'c'},
    {CommandActions::Stop, 'p'},        {CommandActions::Loop, 'o'},        {CommandActions::If, 'i'},
    {CommandActions::FunctionOne, 'a'}, {CommandActions::FunctionTwo, 'b'},
};

// An object without a Selectable counts as usable as soon as it is active in the hierarchy.
bool Usable(const GameObject* g) {
    if (!g || !g->activeInHierarchy()) return false;
    const auto* selectable = g->GetComponent<engine::Selectable>();
    return !selectable || selectable->IsInteractable();
}

GameObject* BottomEdgeOf(GameObject* block) {
    engine::Transform* edge = block ? block->transform.Find("BottomCollider") : nullptr;
    return edge ? edge->gameObject() : nullptr;
}

// Walks depth first, so the items come in program order: a Loop holding two blocks gives Loop,
// first, second, End. The End item is the container's bottom edge, a place to insert after the
// whole container rather than inside it.
void AddProgramItems(const GameObject* list, std::vector<KeyboardPlay::Item>& items) {
    for (ActionBlocksAnswer* block : CommandManager::GetBlocks(list)) {
        GameObject* g = block->gameObject();
        items.push_back({engine::Ref<GameObject>(g), KeyboardPlay::Kind::Block});
        if (const GameObject* inner = CommandManager::GetChildList(g)) {
            AddProgramItems(inner, items);
            if (GameObject* edge = BottomEdgeOf(g)) items.push_back({engine::Ref<GameObject>(edge), KeyboardPlay::Kind::End});
        }
    }
}

// Stops at block lists, which keeps buttons inside program blocks out of the group, and at
// inactive objects together with what lies below them.
void AddButtons(const CommandManager& manager, GameObject* g, std::vector<KeyboardPlay::Item>& items) {
    if (!g || !g->activeInHierarchy() || manager.IsBlockList(g)) return;
    if (g->GetComponent<engine::Button>() && Usable(g)) items.push_back({engine::Ref<GameObject>(g), KeyboardPlay::Kind::Button});
    for (const auto& child : g->children()) AddButtons(manager, child.get(), items);
}

}  // namespace

int KeyboardPlay::KeyOf(CommandActions command) {
    for (const CommandKey& k : kCommandKeys)
        if (k.command == command) return k.key;
    // Zero means that the command has no key, as with TotalCommands.
    return 0;
}

void KeyboardPlay::Awake() { instance = this; }

void KeyboardPlay::OnDestroy() {
    // If another instance has registered since, its pointer must survive the destruction of this
    // one.
    if (instance == this) instance = nullptr;
}

std::vector<KeyboardPlay::Item> KeyboardPlay::Items(Group group) const {
    std::vector<Item> items;
    CommandManager* manager = CommandManager::instance;
    if (!manager) return items;
    switch (group) {
        case Group::Palette:
            if (GameObject* palette = manager->buttonsContainer.get())
                for (const auto& child : palette->children())
                    if (child->activeSelf() && child->GetComponent<ActionBlocks>())
                        items.push_back({engine::Ref<GameObject>(child.get()), Kind::Entry});
            break;
        case Group::Program:
            if (GameObject* panel = manager->GetCurrentPanel()) {
                items.push_back({engine::Ref<GameObject>(panel), Kind::Start});
                AddProgramItems(panel, items);
            }
            break;
        case Group::Buttons:
            // While a modal panel offers buttons they replace the ordinary ones, so the focus
            // cannot reach behind the panel.
            items = ModalButtons();
            if (!items.empty()) break;
            for (const auto& root : buttonRoots) AddButtons(*manager, root.get(), items);
            break;
    }
    return items;
}

std::vector<KeyboardPlay::Item> KeyboardPlay::ModalButtons() const {
    std::vector<Item> items;
    CommandManager* manager = CommandManager::instance;
    if (!manager) return items;
    const GameObject* own = ring.get() ? ring->parent() : nullptr;
    for (engine::Canvas* canvas : GameObject::FindObjectsOfType<engine::Canvas>()) {
        GameObject* root = canvas->gameObject();
        // A canvas counts as modal from kModalOrder upward. The ring's parent is left out so that
        // the keyboard's own overlay is not taken for a panel. A high canvas without a usable
        // button adds nothing and so does not block the game.
        if (canvas->sortingOrder < kModalOrder || root == own || !root->activeInHierarchy()) continue;
        AddButtons(*manager, root, items);
    }
    return items;
}

void KeyboardPlay::SetFocus(Group group, Item item) {
    group_ = group;
    focus_ = item;
    // Focus in the palette or on a button leaves the cursor alone, so the place for the next block
    // is kept.
    if (group == Group::Program) cursor_ = item;
}

void KeyboardPlay::Update() {
    for (const KeyPress& key : engine::Input::keysDown()) HandleKey(key);
}

void KeyboardPlay::HandleKey(const KeyPress& key) {
    CommandManager* manager = CommandManager::instance;
    if (!manager) return;
    // The first key press, even one without a function, turns on the help line and the ring in
    // LateUpdate.
    used_ = true;
    // This branch comes first and swallows each key, so undo, delete or a panel switch cannot
    // change the program while a block is held.
    if (holding_) {
        if (key.key == Key::Up || key.key == Key::Left) Move(-1);
        else if (key.key == Key::Down || key.key == Key::Right) Move(1);
        else if (key.key == Key::Enter) Drop(true);
        else if (key.key == Key::Tab || key.key == Key::Escape) Drop(false);
        return;
    }
    if (!ModalButtons().empty()) {
        // Only moving and pressing while a panel covers the game.
        if (key.key == Key::Tab) Move(key.shift ? -1 : 1);
        if (key.key == Key::Up || key.key == Key::Left) Move(-1);
        if (key.key == Key::Down || key.key == Key::Right) Move(1);
        if (key.key == Key::Enter || key.key == Key::Space) Activate();
        return;
    }
    // Returning here for each Ctrl combination keeps Ctrl+S, for instance, from reaching the
    // command table and adding a Down block.
    if (key.ctrl) {
        CommandHistory* history = CommandHistory::instance;
        if (!history) return;
        if (key.key == 'z' && !key.shift) history->Undo();
        else if (key.key == 'y' || (key.key == 'z' && key.shift)) history->Redo();
        return;
    }
    switch (key.key) {
        case Key::Tab: NextGroup(key.shift ? -1 : 1); return;
        // In the palette Up and Down go two entries where Left and Right go one: Down from index 1
        // lands on index 3, or on the last entry if there are fewer.
        case Key::Up: Move(group_ == Group::Palette ? -2 : -1); return;
        case Key::Down: Move(group_ == Group::Palette ? 2 : 1); return;
        case Key::Left: Move(-1); return;
        case Key::Right: Move(1); return;
        case Key::Enter: Activate(); return;
        case Key::Space:
            // The loop ends at the first usable button, so one press of Space cannot click two of
            // them.
            for (const auto& button : runStop)
                if (Usable(button.get())) {
                    engine::Input::Click(button.get());
                    return;
                }
            return;
        case Key::Delete:
        case Key::Backspace:
            if (focus_.kind == Kind::Block && focus_.object)
                if (auto* block = focus_.object->GetComponent<ActionBlocksAnswer>()) {
                    // Focus goes to what stood before the block.
                    std::vector<Item> items = Items(Group::Program);
                    // The neighbour has to be looked up before the removal, while the block is
                    // still in the list. For the first block it is the Start item. An empty item
                    // is repaired by LateUpdate, which moves the focus to the last program item.
                    auto at = std::find(items.begin(), items.end(), focus_);
                    Item before = at != items.end() && at != items.begin() ? *(at - 1) : Item{};
                    if (block->RemoveByKey()) SetFocus(Group::Program, before);
                }
            return;
        case Key::F1:
            if (manager->isFunctionOneOpen) manager->CloseFunctionOnePanel();
            else if (manager->isFunctionTwoOpen) manager->CloseFunctionTwoPanel();
            return;
        case Key::F2:
            if (!manager->isFunctionOneOpen && EditingGate::IsEditingOpen()) manager->FunctionOneCommand();
            return;
        case Key::F3:
            if (!manager->isFunctionTwoOpen && EditingGate::IsEditingOpen()) manager->FunctionTwoCommand();
            return;
        default: break;
    }
    if (key.key >= '0' && key.key <= '9') {
        SetDigit(key.key - '0');
        return;
    }
    for (const CommandKey& k : kCommandKeys)
        if (k.key == key.key) AddCommand(k.command);
}

void KeyboardPlay::NextGroup(int step) {
    const int count = 3;
    // Adding count keeps the remainder from going negative: from group 0 with step -1, (0 - 1 + 3)
    // % 3 gives 2. The loop below tries each group once and leaves the focus unchanged if they are
    // all empty.
    int g = (static_cast<int>(group_) + step + count) % count;
    for (int tries = 0; tries < count; ++tries, g = (g + step + count) % count) {
        std::vector<Item> items = Items(static_cast<Group>(g));
        if (items.empty()) continue;
        // Into the program at its cursor (its end when there is none), elsewhere at the first item.
        Item item = items.front();
        if (static_cast<Group>(g) == Group::Program)
            item = std::find(items.begin(), items.end(), cursor_) != items.end() ? cursor_ : items.back();
        SetFocus(static_cast<Group>(g), item);
        return;
    }
}

std::vector<KeyboardPlay::Item> KeyboardPlay::Targets() const {
    std::vector<Item> items = Items(Group::Program);
    const GameObject* held = held_.get();
    if (!held) return items;
    // A block cannot be dropped into itself, so its inner blocks and bottom edge are removed. The
    // block itself stays, because the focus starts on it and returning there means no move.
    items.erase(std::remove_if(items.begin(), items.end(),
                               [held](const Item& item) {
                                   const GameObject* g = item.object.get();
                                   return g != held && g && EditorLayout::IsSelfOrDescendant(g, held);
                               }),
                items.end());
    return items;
}

void KeyboardPlay::Move(int step) {
    if (holding_) {
        std::vector<Item> items = Targets();
        auto at = std::find(items.begin(), items.end(), focus_);
        if (at == items.end()) return;
        int index = std::clamp(static_cast<int>(at - items.begin()) + step, 0, static_cast<int>(items.size()) - 1);
        // Set directly instead of through SetFocus, so cursor_ does not follow the search for a
        // target; Drop sets it at the end.
        focus_ = items[index];
        return;
    }
    std::vector<Item> items = Items(group_);
    if (items.empty()) return;
    auto at = std::find(items.begin(), items.end(), focus_);
    // A focus that is no longer listed starts again at the first item, whatever the step.
    // Otherwise the clamp below stops at both ends without wrapping round.
    int index = at == items.end() ? 0 : static_cast<int>(at - items.begin()) + step;
    SetFocus(group_, items[std::clamp(index, 0, static_cast<int>(items.size()) - 1)]);
}

void KeyboardPlay::Activate() {
    GameObject* g = focus_.object.get();
    if (!g) return;
    switch (focus_.kind) {
        case Kind::Entry:
            if (auto* entry = g->GetComponent<ActionBlocks>()) {
                // AddCommand moves the focus to the new block, and restoring it lets Enter add the
                // same command again. The cursor stays on the new block, so repeated presses line
                // blocks up one after another.
                Item keep = focus_;
                AddCommand(entry->commandAction);
                SetFocus(Group::Palette, keep);
            }
            break;
        case Kind::Block: {
            CommandManager* manager = CommandManager::instance;
            if (!manager || !EditingGate::IsEditingOpen() || EditorTutorial::IsOn()) return;
            holding_ = true;
            held_ = focus_.object;
            // Marks the move like a mouse drag for code that looks at this flag; Drop clears it
            // again.
            manager->isAnyCommandDragging = true;
            break;
        }
        case Kind::Button:
            if (Usable(g)) engine::Input::Click(g);
            break;
        default: break;
    }
}

void KeyboardPlay::Drop(bool place) {
    // The held state is cleared before the manager is checked, so a missing manager cannot leave
    // the keyboard stuck in holding mode.
    holding_ = false;
    CommandManager* manager = CommandManager::instance;
    GameObject* block = held_.get();
    Item target = focus_;
    held_.reset();
    if (!manager) return;
    manager->isAnyCommandDragging = false;
    auto* answer = block ? block->GetComponent<ActionBlocksAnswer>() : nullptr;
    // With the focus still on the held block there is nothing to move, and it stays where it is.
    const bool elsewhere = target.object.get() != block;
    if (place && answer && block->parent() && elsewhere && EditingGate::IsEditingOpen()) {
        // Put down as a drag would drop it there; a place too deep for it sends it back here.
        answer->lastParent = block->parent();
        answer->lastChildIndex = answer->lastindex = block->transform.GetSiblingIndex();
        // The target reaches the manager through its shared drag state, not as an argument: the
        // first bar line stands for the top of the panel, lastHitCommands for a block or a bottom
        // edge. Both are reset after the placing so that they do not leak into the next drag.
        if (target.kind == Kind::Start) manager->ShowFirstBarLine();
        else manager->lastHitCommands = target.object;
        manager->stickToContainer(block, true, answer->lastindex);
        manager->RemoveInsertLine();
        manager->HideFirstBarLine();
        manager->lastHitCommands.reset();
    }
    // The focus returns to the block whether it moved or not. If the block was destroyed the item
    // is empty, and LateUpdate picks another.
    SetFocus(Group::Program, Item{engine::Ref<GameObject>(block), Kind::Block});
    manager->SetStartButton();
}

void KeyboardPlay::AddCommand(CommandActions command) {
    CommandManager* manager = CommandManager::instance;
    GameObject* palette = manager ? manager->buttonsContainer.get() : nullptr;
    if (!palette) return;
    ActionBlocks* entry = nullptr;
    for (const auto& child : palette->children())
        if (auto* e = child->GetComponent<ActionBlocks>(); e && child->activeSelf() && e->commandAction == command) entry = e;
    if (!entry) return;
    // The cursor, when it stands in the open panel.
    std::vector<Item> items = Items(Group::Program);
    // The cursor may still point into a panel that is no longer open. Then neither point nor
    // atStart is set, and AddByKey is called without a place.
    const bool inPanel = std::find(items.begin(), items.end(), cursor_) != items.end();
    GameObject* point = nullptr;
    bool atStart = false;
    if (inPanel && cursor_.kind == Kind::Start) atStart = true;
    else if (inPanel) point = cursor_.object.get();
    if (GameObject* placed = entry->AddByKey(point, atStart))
        SetFocus(Group::Program, Item{engine::Ref<GameObject>(placed), Kind::Block});
}

void KeyboardPlay::SetDigit(int digit) {
    GameObject* g = focus_.kind == Kind::Block ? focus_.object.get() : nullptr;
    if (!g || !EditingGate::IsEditingOpen() || EditorTutorial::IsOn()) return;
    if (auto* loop = g->GetComponent<LoopActionBlock>()) {
        if (loop->isLoopNumberLock || digit > 5) return;
        // 0 stores 999, 1 to 5 store themselves, and 6 to 9 were turned away above.
        loop->SetLoopCount(digit == 0 ? 999 : digit);
    } else if (auto* test = g->GetComponent<IfActionBlock>()) {
        if (test->isIfConditionLock || digit < 1 || digit > 4) return;
        // Only a condition the stage offers.
        if (digit - 1 < static_cast<int>(test->conditionsObject.size()) && !test->conditionsObject[digit - 1]->activeSelf())
            return;
        test->SetCondition(digit);
    }
}

void KeyboardPlay::LateUpdate() {
    // Nothing to follow until the keyboard is used (a mouse or touch player pays nothing).
    if (!used_) {
        SetActive(helpLine, false);
        SetActive(ring, false);
        return;
    }
    // What had focus may have gone (a new stage, a panel switched, a button hidden).
    if (holding_ && !held_) Drop(false);  // the held block went (the stage started over)
    // A panel that appears during a move cancels it. Drop has to come first because it sets the
    // focus to the program, which the lines below then replace with the panel's first button.
    if (std::vector<Item> modal = ModalButtons(); !modal.empty()) {
        if (holding_) Drop(false);
        if (group_ != Group::Buttons || std::find(modal.begin(), modal.end(), focus_) == modal.end()) {
            group_ = Group::Buttons;
            focus_ = modal.front();
        }
    }
    if (!holding_) {
        std::vector<Item> items = Items(group_);
        // In the program a lost focus falls to the last item. In the other groups it is cleared,
        // which hides the ring until the next Move starts at the first item.
        if (std::find(items.begin(), items.end(), focus_) == items.end()) {
            if (group_ == Group::Program && !items.empty()) SetFocus(Group::Program, items.back());
            else focus_ = {};
        }
    }
    SetActive(helpLine, used_);
    PlaceRing();
}

void KeyboardPlay::PlaceRing() {
    GameObject* shown = ring.get();
    if (!shown) return;
    GameObject* target = focus_.object.get();
    std::optional<engine::Rect> area = used_ && target && target->activeInHierarchy() ? engine::UI::ScreenRect(target)
                                                                                     : std::nullopt;
    if (!area) {
        shown->SetActive(false);
        return;
    }
    engine::Rect r = *area;
    // A Start item refers to the whole panel, so its ring is cut to a strip: with y 100 and height
    // 500, yMax is 600 and the strip runs from 576 to 600 before padding.
    if (focus_.kind == Kind::Start) r = {r.x, r.yMax() - 24, r.width, 24};  // the top of the panel
    const float pad = 6;
    r = {r.x - pad, r.y - pad, r.width + 2 * pad, r.height + 2 * pad};
    shown->SetActive(true);
    const float scale = engine::UI::ScaleFactor(shown);
    // With anchors and pivot in one corner, sizeDelta is the plain size and the position is the
    // lower left corner. Sizes are in canvas units, so pixels are divided by the scale: a target
    // 200 pixels wide gives 212 with padding, and 106 units at scale 2.
    shown->rect.anchorMin = shown->rect.anchorMax = shown->rect.pivot = {0, 0};
    shown->rect.sizeDelta = {r.width / scale, r.height / scale};
    engine::UI::SetScreenPosition(shown, {r.x, r.y});
    // Yellow round the focus, green round a block held to be moved.
    const engine::Color color = holding_ ? engine::Color(0.2f, 0.85f, 0.35f, 1) : engine::Color(1.0f, 0.78f, 0.05f, 1);
    // The ring is drawn by its children, so the colour goes to each child that has an Image.
    for (const auto& edge : shown->children())
        if (auto* image = edge->GetComponent<engine::Image>()) image->color = color;
}
