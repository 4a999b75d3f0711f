/*
 * Drains SDL's event queue and turns the events into calls on the engine's input, screen and
 * application. Poll passes events to Handle, which converts positions through ToScreen, gives
 * fingers small touch ids through TouchFor and maps keys through EngineKey. A focused input field
 * takes the keyboard first, then come the Escape and Space buttons, then ordinary key presses. The
 * state kept between events is whether the left mouse button is down and which touch id each
 * finger holds.
 */
#include "render/InputBridge.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/UIInputField.h"
#include "engine/UISelectable.h"

#include <SDL.h>

namespace render {

namespace {

// Letters and digits become their ASCII codes (SDLK_c gives 'a' + 2 = 'c'), the rest engine key
// codes; 0 means the key is not passed on.
int EngineKey(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return 'a' + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
    // SDL orders the keypad 1 to 9 and then 0, so 0 can't join this range and has its own case.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return '1' + (sym - SDLK_KP_1);
    switch (sym) {
        case SDLK_KP_0: return '0';
        case SDLK_TAB: return engine::Key::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return engine::Key::Enter;
        case SDLK_SPACE: return engine::Key::Space;
        case SDLK_DELETE: return engine::Key::Delete;
        case SDLK_BACKSPACE: return engine::Key::Backspace;
        case SDLK_UP: return engine::Key::Up;
        case SDLK_DOWN: return engine::Key::Down;
        case SDLK_LEFT: return engine::Key::Left;
        case SDLK_RIGHT: return engine::Key::Right;
        case SDLK_F1: return engine::Key::F1;
        case SDLK_F2: return engine::Key::F2;
        case SDLK_F3: return engine::Key::F3;
        default: return 0;
    }
}

}  // namespace

bool InputBridge::KeyFromName(const std::string& name, engine::KeyPress& press) {
    press = {};
    std::string rest = name;
    // Prefixes may come in either order: "ctrl+shift+f" loses "ctrl+" in the first round and
    // "shift+" in the second, and a third round finds none and ends the loop.
    for (bool more = true; more;) {
        more = false;
        if (rest.rfind("shift+", 0) == 0) press.shift = more = true, rest = rest.substr(6);
        if (rest.rfind("ctrl+", 0) == 0) press.ctrl = more = true, rest = rest.substr(5);
    }
    if (rest.size() == 1 && ((rest[0] >= 'a' && rest[0] <= 'z') || (rest[0] >= '0' && rest[0] <= '9'))) {
        press.key = rest[0];
        return true;
    }
    static const std::pair<const char*, int> kNamed[] = {
        {"tab", engine::Key::Tab},     {"enter", engine::Key::Enter}, {"space", engine::Key::Space},
        {"delete", engine::Key::Delete}, {"backspace", engine::Key::Backspace}, {"up", engine::Key::Up},
        {"down", engine::Key::Down},   {"left", engine::Key::Left},   {"right", engine::Key::Right},
        {"f1", engine::Key::F1},       {"f2", engine::Key::F2},       {"f3", engine::Key::F3},
    };
    for (const auto& [text, key] : kNamed)
        if (rest == text) {
            press.key = key;
            return true;
        }
    return false;
}

// Scales by drawable over window size and flips y: in a 640 x 360 window with a 1280 x 720
// drawable, (100, 60) becomes (200, 600).
engine::Vector2 InputBridge::ToScreen(float x, float y) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.0f, sy = wh > 0 ? static_cast<float>(dh) / wh : 1.0f;
    return {x * sx, (static_cast<float>(wh) - y) * sy};
}

bool InputBridge::ClickFirst(const std::vector<std::string>& names) {
    for (const auto& n : names) {
        engine::GameObject* g = engine::GameObject::Find(n);
        if (!g || !g->activeInHierarchy()) continue;
        auto* s = g->GetComponent<engine::Selectable>();
        // An object without a Selectable is still clicked; one that has it must be interactable.
        if (s && !s->IsInteractable()) continue;
        engine::Input::Click(g);
        return true;
    }
    return false;
}

// SDL's finger ids are large numbers; the engine's touches are small ones, after the mouse's.
int InputBridge::TouchFor(long long fingerId, bool down) {
    if (auto it = fingers_.find(fingerId); it != fingers_.end()) return it->second;
    // A move or release of a finger whose press was not recorded gets no touch.
    if (!down) return -1;
    auto taken = [&](int id) {
        for (auto& entry : fingers_)
            if (entry.second == id) return true;
        return false;
    };
    // Takes the lowest free id above the mouse's: with 1 and 3 in use, a new finger gets 2.
    int id = kMouseTouch + 1;
    while (taken(id)) ++id;
    fingers_[fingerId] = id;
    return id;
}

bool InputBridge::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                int w = 0, h = 0;
                SDL_GL_GetDrawableSize(window_, &w, &h);
                engine::Screen::SetSize(w, h);
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine::Application::SetFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine::Application::SetFocus(false);
            // The mouse left the window: it is over nothing there (a held button keeps its drag).
            if (e.window.event == SDL_WINDOWEVENT_LEAVE && !mouseDown_)
                engine::Input::MoveTo(kOffScreen, kMouseTouch);
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also send touches as mouse events; they are skipped here because the finger
            // events below already carry them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            engine::Input::PressAt(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), kMouseTouch);
            break;
        case SDL_MOUSEMOTION:
            // Held, it drags; not held, it hovers.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            engine::Input::MoveTo(ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), kMouseTouch);
            break;
        case SDL_MOUSEBUTTONUP:
            // A release without a recorded press is ignored, so the engine gets no release for a
            // press it was not sent.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            engine::Input::ReleaseAt(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), kMouseTouch);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window_, &ww, &wh);
            // Finger positions run from 0 to 1 across the window, so they are scaled to window
            // coordinates before ToScreen.
            engine::Vector2 p = ToScreen(e.tfinger.x * ww, e.tfinger.y * wh);
            int id = TouchFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            if (e.type == SDL_FINGERDOWN) engine::Input::PressAt(p, id);
            else if (e.type == SDL_FINGERMOTION) engine::Input::MoveTo(p, id);
            else {
                engine::Input::ReleaseAt(p, id);
                // Frees the id for the next finger, once the release that needed it is sent.
                fingers_.erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (engine::InputField::focused()) engine::Input::TypeText(e.text.text);
            break;
        case SDL_KEYDOWN:
            // While a field has focus, the break below keeps other keys from acting as shortcuts;
            // the characters arrive as SDL_TEXTINPUT.
            if (engine::InputField::focused()) {
                if (e.key.keysym.sym == SDLK_BACKSPACE) engine::Input::Backspace();
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) engine::Input::Submit();
                break;
            }
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_SPACE) {
                // Auto-repeat is ignored so that holding the key doesn't click again and again.
                if (!e.key.repeat) ClickFirst(e.key.keysym.sym == SDLK_SPACE ? keys_.runStop : keys_.pause);
                break;
            }
            if (int key = EngineKey(e.key.keysym.sym)) {
                // A held arrow moves on; any other held key does its work once.
                const bool arrow = key >= engine::Key::Up && key <= engine::Key::Right;
                if (e.key.repeat && !arrow) break;
                const Uint16 mod = e.key.keysym.mod;
                // The Command or Windows key counts as Ctrl.
                engine::Input::PressKey(key, (mod & KMOD_SHIFT) != 0, (mod & (KMOD_CTRL | KMOD_GUI)) != 0);
            }
            break;
        default: break;
    }
    return true;
}

bool InputBridge::Poll() {
    SDL_Event e;
    bool open = true;
    // A quit doesn't stop the loop: the events behind it are still handled, and the false result
    // is kept until the end.
    while (SDL_PollEvent(&e))
        if (!Handle(e)) open = false;
    return open;
}

}  // namespace render
