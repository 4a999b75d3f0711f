#pragma once

#include "engine/Math.h"

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// Keys of the keyboard: a letter or digit is its lower-case character ('a', '7'); the others
// have codes above the character range.
namespace Key {
constexpr int Tab = 0x100, Enter = 0x101, Escape = 0x102, Space = 0x103, Delete = 0x104, Backspace = 0x105,
              Up = 0x106, Down = 0x107, Left = 0x108, Right = 0x109, F1 = 0x10A, F2 = 0x10B, F3 = 0x10C;
}

struct KeyPress {
    int key = 0;
    bool shift = false;
    bool ctrl = false;  // Control, or the Command key of a Mac keyboard
    bool operator==(const KeyPress&) const = default;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // movement during this frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

// Pointer input, injected by tests and by the desktop backend. Calls only queue events; the
// frame's input phase (before Update) dispatches them in order. Pointer -1 is the mouse; other
// ids are touches (touches also move the mouse, and the first finger down holds button 0).
//
// A press finds its target: the object given, or the topmost interface object under the
// screen point (UI::HitTest). The pointer events go to the nearest object at or above that
// target with an enabled component that receives the pointer (an object pressed directly
// that has none gets them itself); every active and enabled component of that object hears:
//   press:   OnPointerDown
//   move:    once the pointer is Input::dragThreshold() pixels from where it was pressed,
//            OnBeginDrag then OnDrag; after that OnDrag on every move
//   release: OnPointerUp, then OnPointerClick when released over the same handler without
//            having dragged, then OnEndDrag when dragging
// Pressing anywhere but the focused input field ends its edit.
//
// Hover: each pointer is over the handler of the topmost interface object under it (found the
// same way; for events on objects, that object's handler). When that changes, the old one hears
// OnPointerExit and the new one OnPointerEnter, before the press, drag or release the event
// brings. A mouse moved with no button held hovers too, and stays over what it was released on;
// a finger is over nothing once lifted (and a touch pointer moved while up hovers like the
// mouse, which is how the desktop's mouse, playing the first finger, hovers). At the start of
// each input phase a hovered object that has gone inactive or no longer takes the pointer is
// left (its enabled components hear the exit even though it is inactive, so that no hover look
// stays behind), and the pointer is over what lies under it now. An object that merely moves
// away from under a pointer standing still is left on the pointer's next event.
class Input {
public:
    static constexpr int kMouse = -1;

    // On objects: the pointer sits at the centre of the object's screen rectangle (or stays
    // where it is for objects that have none).
    static void Press(GameObject* object, int pointerId = kMouse);
    static void Drag(GameObject* object, Vector2 delta, int pointerId = kMouse);
    static void DragTo(GameObject* object, Vector2 screen, int pointerId = kMouse);
    static void Release(GameObject* object, int pointerId = kMouse);
    static void Click(GameObject* object, int pointerId = kMouse) {
        Press(object, pointerId);
        Release(object, pointerId);
    }

    // At screen positions (pixels from the bottom left), hit-testing interface objects.
    static void PressAt(Vector2 screen, int pointerId = kMouse);
    static void MoveTo(Vector2 screen, int pointerId = kMouse);
    static void ReleaseAt(Vector2 screen, int pointerId = kMouse);

    // Keyboard text for the focused input field.
    static void TypeText(const std::string& text);
    static void Backspace();
    static void Submit();
    // A key pressed (not a text for an input field: the desktop sends those apart).
    static void PressKey(KeyPress press);
    static void PressKey(int key, bool shift = false, bool ctrl = false) { PressKey(KeyPress{key, shift, ctrl}); }
    // The keys pressed during this frame's input phase, in order.
    static const std::vector<KeyPress>& keysDown();

    static Vector2 mousePosition();
    static bool GetMouseButton(int button);      // held
    static bool GetMouseButtonDown(int button);  // pressed during this frame's input phase
    static bool GetMouseButtonUp(int button);    // released during this frame's input phase
    static int touchCount();
    static Touch GetTouch(int index);             // in the order the fingers went down
    static GameObject* pressedObject(int pointerId = kMouse);  // the handler being pressed
    static bool isDragging(int pointerId = kMouse);
    static GameObject* hoveredObject(int pointerId = kMouse);  // the handler the pointer is over

    static float dragThreshold();
    static void SetDragThreshold(float pixels);  // default 10
    static size_t queuedEvents();

    static void Dispatch();  // the frame's input phase
    static void Reset();     // drops queued events, pointers and touches
};

}  // namespace engine
