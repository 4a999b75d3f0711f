#pragma once

#include "model/CommandTypes.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Input.h"

#include <vector>

// The game scene without a mouse. Focus moves through three groups, the palette, the open
// panel's program and the scene's buttons: Tab and Shift+Tab go to the next or previous group,
// the arrow keys move within one. A ring is drawn round what has focus.
//
//   Enter      on a palette block: adds it; on a placed block: picks it up, and then the
//              arrows choose where it goes (after the item the ring is round, as a new block
//              would) and Enter puts it there (Tab leaves it where it was); on a button:
//              presses it
//   Delete     removes the focused placed block (Backspace too)
//   a letter   adds that block (KeyOf); digits set the focused Loop's count (1-5, 0 endless)
//              or the focused If's condition (1-4)
//   F1 F2 F3   show the main panel, function 1, function 2
//   Space      runs and stops; Ctrl+Z undoes, Ctrl+Y (or Ctrl+Shift+Z) redoes
//
// While a panel over the game (the result, the pause panel, a popup) shows buttons, the focus
// goes to them and stays among them.
//
// A block is added after the program's cursor: the program item that last had focus, which is a
// placed block, a Loop's or If's header (first inside it), its end (after it) or the panel's
// start (first in the panel); with no cursor in the open panel, at its end. The new block
// becomes the cursor, so typing a program's letters in order builds it.
class KeyboardPlay : public engine::Component {
public:
    enum class Group { Palette, Program, Buttons };
    enum class Kind { Entry, Start, Block, End, Button };
    struct Item {
        engine::Ref<engine::GameObject> object;
        Kind kind = Kind::Entry;
        bool operator==(const Item& o) const { return object.get() == o.object.get() && kind == o.kind; }
    };

    static inline KeyboardPlay* instance = nullptr;

    // Set by the scene.
    // Every usable button under these (outside the panels' lists) takes focus, in the order of
    // the scene's tree.
    std::vector<engine::Ref<engine::GameObject>> buttonRoots;
    std::vector<engine::Ref<engine::GameObject>> runStop;  // Space presses the first usable one
    engine::Ref<engine::GameObject> ring;                  // shown round the focus
    engine::Ref<engine::GameObject> helpLine;              // shown once the keyboard is used

    // The key that adds a command's block (0 for none).
    static int KeyOf(CommandActions command);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

    // Handles one key now (Update hands it the frame's keys).
    void HandleKey(const engine::KeyPress& key);

    const Item& focus() const { return focus_; }
    Group group() const { return group_; }
    bool holding() const { return holding_; }
    // The focused object's screen rectangle, as the ring is drawn.
    engine::GameObject* FocusedObject() const { return focus_.object.get(); }

    std::vector<Item> Items(Group group) const;
    // A canvas drawn at this order or above (the result panel, the pause panel, popups) takes the
    // keyboard while it shows a button: focus stays among its buttons and no key edits.
    static constexpr int kModalOrder = 10;
    std::vector<Item> ModalButtons() const;

private:
    void Move(int step);
    void NextGroup(int step);
    void Activate();
    void AddCommand(CommandActions command);
    void SetDigit(int digit);
    void Drop(bool place);
    // The program's items a held block can be put after: not inside itself.
    std::vector<Item> Targets() const;
    void PlaceRing();
    void SetFocus(Group group, Item item);

    Group group_ = Group::Program;
    Item focus_;
    Item cursor_;  // the program's cursor
    bool holding_ = false;
    engine::Ref<engine::GameObject> held_;
    bool used_ = false;  // a key came: the ring and the help line show
};
