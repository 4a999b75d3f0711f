// The desktop's keys reach the engine as key presses; scripts name them.

#include "engine/Input.h"
#include "render/InputBridge.h"
#include "render/ScriptRunner.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds hand-built SDL key-down events through an InputBridge and compares what engine::Input
// lists after a Dispatch, then checks the key names that scripts use for the same presses. The
// engine's input is static state shared between tests, so the test that fills it resets it before
// and after.
SDL_Event KeyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

TEST(KeysTest, KeysGoToTheEngineInOrderWithShiftAndControl) {
    engine::Input::Reset();
    render::InputBridge bridge(nullptr);
    // Twelve events give ten presses: the repeated f and Insert yield none, while the repeated
    // Down arrow still counts.
    for (const SDL_Event& e : {KeyDown(SDLK_f), KeyDown(SDLK_3), KeyDown(SDLK_KP_4), KeyDown(SDLK_TAB, KMOD_LSHIFT),
                               KeyDown(SDLK_z, KMOD_LCTRL), KeyDown(SDLK_z, KMOD_LGUI | KMOD_RSHIFT),
                               KeyDown(SDLK_DOWN, KMOD_NONE, true), KeyDown(SDLK_f, KMOD_NONE, true),
                               KeyDown(SDLK_F2), KeyDown(SDLK_KP_ENTER), KeyDown(SDLK_DELETE), KeyDown(SDLK_INSERT)})
        bridge.Handle(e);
    engine::Input::Dispatch();
    // The two flags are shift, then control. The GUI key counts as control, so GUI with right
    // shift gives {'z', true, true}, and keypad keys arrive as their plain equivalents.
    const std::vector<engine::KeyPress> expected{
        {'f', false, false},  {'3', false, false}, {'4', false, false}, {engine::Key::Tab, true, false},
        {'z', false, true},   {'z', true, true},   {engine::Key::Down, false, false},  // a held arrow repeats
        {engine::Key::F2, false, false}, {engine::Key::Enter, false, false}, {engine::Key::Delete, false, false}};
    EXPECT_EQ(engine::Input::keysDown(), expected) << "a held letter does its work once; unknown keys are dropped";
    // Nothing was handled since the last Dispatch, so this one must leave the list empty.
    engine::Input::Dispatch();
    EXPECT_TRUE(engine::Input::keysDown().empty()) << "keys last one input phase";
    engine::Input::Reset();
}

TEST(KeysTest, ScriptsNameKeysAndAnUnknownNameIsAnError) {
    struct Case {
        const char* name;
        bool known;
        engine::KeyPress press;
    };
    // Names are case-sensitive ("f" is known, "F" is not), and a modifier without a key is no
    // name.
    const Case cases[] = {
        {"f", true, {'f', false, false}},          {"0", true, {'0', false, false}},
        {"ctrl+z", true, {'z', false, true}},      {"shift+ctrl+z", true, {'z', true, true}},
        {"shift+tab", true, {engine::Key::Tab, true, false}}, {"f3", true, {engine::Key::F3, false, false}},
        {"space", true, {engine::Key::Space, false, false}},  {"F", false, {}},
        {"ctrl+", false, {}},                      {"escape", false, {}},
    };
    for (const Case& c : cases) {
        engine::KeyPress press;
        EXPECT_EQ(render::InputBridge::KeyFromName(c.name, press), c.known) << c.name;
        // Rows with unknown names hold only a default press, so there is nothing to compare.
        if (c.known) {
            EXPECT_EQ(press, c.press) << c.name;
        }
    }
    std::vector<render::ScriptStep> steps;
    std::string error;
    EXPECT_TRUE(render::ScriptRunner::Parse("key tab f o 3 ctrl+z\n", steps, error)) << error;
    // One bad name fails the whole line, even after the valid tab, and the error must quote it.
    EXPECT_FALSE(render::ScriptRunner::Parse("key tab nope\n", steps, error));
    EXPECT_NE(error.find("unknown key 'nope'"), std::string::npos) << error;
}

}  // namespace
