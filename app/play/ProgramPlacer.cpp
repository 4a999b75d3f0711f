/*
 * Rebuilds a written program in the editor by sending palette entries the same press and release a
 * player would cause. Place and Complete share PlaceInPanel, which opens the panel and hands its
 * list to PlaceList; that walks the blocks in order and calls PlaceBlock for each new one, and the
 * two recurse into Loop and If bodies. Errors travel back as text, with an empty string for
 * success, and the first one ends the work, leaving blocks already placed where they are.
 */
#include "app/play/ProgramPlacer.h"

#include "model/CommandNotation.h"
#include "editor/ActionBlocks.h"
#include "editor/ActionBlocksAnswer.h"
#include "editor/CommandManager.h"
#include "editor/IfActionBlock.h"
#include "editor/LoopActionBlock.h"
#include "engine/GameObject.h"

using engine::GameObject;

namespace {

// The pause after a panel switch: the panels fade for half a second.
constexpr float kPanelSwitchWait = CommandManager::kPanelSwitchDelay + 0.1f;

// Looks at direct children only and returns the first entry with this command, even an inactive
// one; PlaceBlock makes the check for activity.
ActionBlocks* PaletteEntry(CommandManager& manager, CommandActions command) {
    GameObject* palette = manager.buttonsContainer.get();
    if (!palette) return nullptr;
    for (const auto& child : palette->children())
        if (auto* entry = child->GetComponent<ActionBlocks>(); entry && entry->commandAction == command)
            return entry;
    return nullptr;
}

// The block's own code in the command notation ("F", "LP_L3", "IF_Cs", ...).
std::string Code(const AnswerJSON& block) {
    AnswerJSON alone = block;
    // Without its children the notation holds this block alone. The cut at the first comma keeps
    // the whole text when there is no comma.
    alone.child.clear();
    std::string text = FormatCommandNotation({alone});
    return text.substr(0, text.find(','));
}

// The insertion point that puts a block right after block in its list.
GameObject* AfterPoint(GameObject* block) {
    if (CommandManager::GetChildList(block))
        if (engine::Transform* edge = block->transform.Find("BottomCollider")) return edge->gameObject();
    return block;
}

// Whether a block in a list is the program's block: the same command, loop count and condition.
bool Matches(const ActionBlocksAnswer& present, const AnswerJSON& block) {
    // Children are not compared here: PlaceList goes into a matched block and settles them there.
    if (present.commandAction != block.GetCommandActions()) return false;
    if (const auto* loop = present.gameObject()->GetComponent<LoopActionBlock>();
        loop && present.commandAction == CommandActions::Loop)
        return loop->loopCount == static_cast<int>(block.GetLoopTypeEnum());
    if (const auto* test = present.gameObject()->GetComponent<IfActionBlock>();
        test && present.commandAction == CommandActions::If)
        return test->ifConditionEnum == static_cast<int>(block.GetIfTypeEnum());
    return true;
}

}  // namespace

void ProgramPlacer::OpenPanel(Panel panel) {
    GameObject* target = manager_.GetPanel(panel);
    if (manager_.GetCurrentPanel() == target) return;
    switch (panel) {
        case Panel::MainPanel: manager_.ShowMainPanel(); break;
        case Panel::FunctionOne: manager_.FunctionOneCommand(); break;
        case Panel::FunctionTwo: manager_.FunctionTwoCommand(); break;
    }
    // Lets the switch finish before PlaceInPanel checks which panel is current and palette entries
    // are pressed.
    advance_(kPanelSwitchWait);
}

std::string ProgramPlacer::Place(Panel panel, const std::vector<AnswerJSON>& blocks, const std::string& name) {
    keepPresent_ = false;
    return PlaceInPanel(panel, blocks, name);
}

std::string ProgramPlacer::Complete(Panel panel, const std::vector<AnswerJSON>& blocks, const std::string& name) {
    // PlaceList reads this flag at each nesting level. It is cleared again afterwards, whether or
    // not the placing succeeded.
    keepPresent_ = true;
    std::string error = PlaceInPanel(panel, blocks, name);
    keepPresent_ = false;
    return error;
}

std::string ProgramPlacer::PlaceInPanel(Panel panel, const std::vector<AnswerJSON>& blocks, const std::string& name) {
    // Complete goes on even with an empty program, since a panel that still holds blocks must be
    // reported as a mismatch.
    if (blocks.empty() && !keepPresent_) return "";
    OpenPanel(panel);
    GameObject* list = manager_.GetPanel(panel);
    if (!list || manager_.GetCurrentPanel() != list) return name + ": the panel could not be opened";
    // The panel is laid out once, after the last block, not after each one.
    CommandManager::LayoutBatch batch(manager_);
    // batch lives until this call returns, so it spans the nested lists as well.
    return PlaceList(list, nullptr, blocks, name + ", block ");
}

std::string ProgramPlacer::PlaceList(GameObject* list, GameObject* container, const std::vector<AnswerJSON>& blocks,
                                     const std::string& where) {
    // In a panel every block goes to the end; inside a Loop or If the first goes to its head and
    // each next one right after the one before (after a Loop or If: onto its bottom edge, since
    // its head would take the block inside).
    GameObject* previous = nullptr;
    std::vector<ActionBlocksAnswer*> present;
    // Taken once, before anything is placed, so new blocks never count as present ones. Inside a
    // Loop holding B, the program A, B places A at the head and then matches B. At the top of a
    // panel the same case is refused, because A could only land after B.
    if (keepPresent_) present = CommandManager::GetBlocks(list);
    size_t kept = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        // Positions count from 1 and nest with dots: the first block inside the second one of
        // "--program" is reported as "--program, block 2.1".
        const std::string here = where + std::to_string(i + 1);
        if (kept < present.size() && Matches(*present[kept], blocks[i])) {
            GameObject* block = present[kept++]->gameObject();
            if (GameObject* inner = CommandManager::GetChildList(block))
                if (std::string error = PlaceList(inner, block, blocks[i].child, here + "."); !error.empty()) return error;
            previous = block;
            continue;
        }
        // At the top of a panel a new block goes to its end, so nothing may follow there.
        if (!container && kept < present.size())
            return here + " (" + Code(blocks[i]) + "): the panel holds another block here";
        // Null stands for the end of the panel, the container itself for its head, and otherwise
        // the point follows the previous block, whether that was matched or newly placed.
        GameObject* insertionPoint = container ? (previous ? AfterPoint(previous) : container) : nullptr;
        GameObject* placed = nullptr;
        if (std::string error = PlaceBlock(list, insertionPoint, blocks[i], here, placed); !error.empty())
            return error;
        previous = placed;
    }
    // The program has run out while present blocks remain unmatched, so the position named is one
    // past its last block.
    if (kept < present.size()) return where + std::to_string(blocks.size() + 1) + ": the panel holds a block the program does not have";
    return "";
}

std::string ProgramPlacer::PlaceBlock(GameObject* list, GameObject* insertionPoint, const AnswerJSON& block,
                                      const std::string& where, GameObject*& placed) {
    const CommandActions command = block.GetCommandActions();
    const std::string code = Code(block);
    ActionBlocks* entry = PaletteEntry(manager_, command);
    if (!entry || !entry->gameObject()->activeInHierarchy())
        return where + " (" + code + "): this stage offers no such block";

    engine::PointerEventData pointer;
    // The press makes the dragged copy, and the release drops it at the insertion point set in
    // between; that order must hold. When no copy appears, the release is still sent to end the
    // press.
    entry->OnPointerDown(pointer);
    GameObject* copy = entry->createdObject.get();
    if (!copy) {
        entry->OnPointerUp(pointer);
        if (entry->countLimit == 0) return where + " (" + code + "): no more of these blocks are left on this stage";
        return where + " (" + code + "): the block cannot be taken now";
    }
    // The Ref lets the test after the release notice a copy that was destroyed by it, which a raw
    // pointer could not show. A surviving copy must also have landed in the intended list.
    engine::Ref<GameObject> dropped(copy);
    if (auto* answer = copy->GetComponent<ActionBlocksAnswer>()) answer->enterContainer = true;
    manager_.lastHitCommands = insertionPoint;
    entry->OnPointerUp(pointer);
    if (!dropped || dropped->parent() != list) return where + " (" + code + "): the editor refused the block here";
    placed = copy;

    if (command == CommandActions::Loop) {
        auto* loop = copy->GetComponent<LoopActionBlock>();
        if (!loop) return where + " (" + code + "): the loop block has no count";
        loop->OpenLoopCounterPanel();
        loop->SetLoopCount(static_cast<int>(block.GetLoopTypeEnum()));
        // Read back because the block may not have taken the requested count.
        if (loop->loopCount != static_cast<int>(block.GetLoopTypeEnum()))
            return where + " (" + code + "): the loop count could not be chosen";
    } else if (command == CommandActions::If) {
        auto* test = copy->GetComponent<IfActionBlock>();
        if (!test) return where + " (" + code + "): the if block has no condition";
        test->OpenConditionPanel();
        test->SetCondition(static_cast<int>(block.GetIfTypeEnum()));
    }
    // The body is filled only once the block sits in its list, since its inner list is the target
    // for the children.
    if (IsLoopOrIf(command) && !block.child.empty()) {
        GameObject* inner = CommandManager::GetChildList(copy);
        if (!inner) return where + " (" + code + "): the block holds no list";
        return PlaceList(inner, copy, block.child, where + ".");
    }
    return "";
}

namespace {
std::size_t CountBlocks(const std::vector<AnswerJSON>& list) {
    std::size_t count = list.size();
    // Each level adds its own size, so a Loop holding two moves counts as 3.
    for (const AnswerJSON& block : list) count += CountBlocks(block.child);
    return count;
}
}  // namespace

std::string ProgramPlacer::CheckSize(const std::string& name, const std::vector<AnswerJSON>& blocks) {
    // Place and Complete do not apply this limit themselves, so a caller taking a program from
    // outside has to ask first.
    const std::size_t count = CountBlocks(blocks);
    if (count <= kMaxBlocks) return "";
    return name + ": " + std::to_string(count) + " blocks; a program holds at most " + std::to_string(kMaxBlocks);
}
