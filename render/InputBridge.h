#pragma once

#include "engine/Input.h"
#include "engine/Math.h"

#include <map>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace render {

// Turns SDL events into the engine's input: the mouse (left button) and every finger become
// pointer presses, moves and releases at screen pixels (origin bottom left; the engine finds the
// topmost interface object under them). The mouse acts as the first finger (touch 0), so that
// what a phone does with one finger (turning the camera) works with it too; fingers take the
// touches after it; moved with no button held, the mouse hovers (pointer enter and exit), and
// leaving the window it is over nothing. Window focus gained or lost goes to
// Application::SetFocus. Space clicks the run (or stop) button and Escape the pause button, found
// by name in the scene; the other keys the game knows (letters, digits, Tab, Enter, Delete,
// Backspace, the arrows, F1-F3)
// go to the engine as key presses. Window size changes resize the engine's screen.
class InputBridge {
public:
    struct Keys {
        // Tried in order; the first active, interactable one is clicked.
        std::vector<std::string> runStop{"RunButtonSingle", "AgainButton", "RunButtonCollab", "TryAgainButton",
                                         "RunButton", "StopButton"};
        std::vector<std::string> pause{"PauseButton"};
    };

    explicit InputBridge(SDL_Window* window) : window_(window) {}
    Keys& keys() { return keys_; }

    // Handles one event; returns false for a quit request.
    bool Handle(const SDL_Event& e);
    // Handles every pending event; false once the window was asked to close.
    bool Poll();
    // Window coordinates (points, y down) -> engine screen pixels (y up).
    engine::Vector2 ToScreen(float x, float y) const;
    // A key by name, as scripts write it: "f", "7", "tab", "enter", "space", "delete", "backspace",
    // "up", "down", "left", "right", "f1".."f3", with "shift+" and "ctrl+" in front; false when unknown.
    static bool KeyFromName(const std::string& name, engine::KeyPress& press);
    // Clicks the first usable button of the list; false when none is there.
    static bool ClickFirst(const std::vector<std::string>& names);

    static constexpr int kMouseTouch = 0;
    static constexpr engine::Vector2 kOffScreen{-1.0e6f, -1.0e6f};

private:
    int TouchFor(long long fingerId, bool down);
    SDL_Window* window_;
    std::map<long long, int> fingers_;
    Keys keys_;
    bool mouseDown_ = false;
};

}  // namespace render
