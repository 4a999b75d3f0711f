/*
 * Plays a text script of user actions against the running game. Parse turns each line into a step
 * and checks what can be known without the game, and Step relies on those checks when it indexes
 * arguments or converts numbers. Run passes the steps to Step in order and stops at the first
 * failure. Step finds active objects by name, feeds engine::Input and calls the frame hook, so
 * that the game moves on before the next step. An error travels up in one string, to which Run
 * adds the line and verb.
 */
#include "render/ScriptRunner.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/UIInputField.h"
#include "engine/Screen.h"
#include "engine/UIGeometry.h"
#include "render/InputBridge.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <thread>

namespace render {
namespace fs = std::filesystem;

namespace {
// The whole word must be a number: "3x" fails because only one character is used. stof accepts
// "inf" and "nan", which isfinite turns away, and it throws on words without a number.
bool number(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// A name for a file in the screenshot's folder: no folder parts, no "." or "..".
bool PlainFileName(const std::string& name) {
    // Both kinds of slash are refused on every platform.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// "#ff8000" gives about 1, 0.5, 0; a word of another form gives magenta. stoi would throw on
// digits that are not hex, but Parse has already cut such a word off as a comment.
engine::Color parseColor(const std::string& s) {
    if (s.size() == 7 && s[0] == '#') {
        auto hex = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
        return {hex(1), hex(3), hex(5), 1};
    }
    return {1, 0, 1, 1};
}

// Depth-first search for an active object by name (the engine's Find looks at roots first).
engine::GameObject* findActive(engine::GameObject* g, const std::string& name) {
    // An inactive object hides its whole subtree, so an active child below it is not found.
    if (!g->activeSelf()) return nullptr;
    if (g->name == name) return g;
    for (auto& c : g->children())
        if (auto* found = findActive(c.get(), name)) return found;
    return nullptr;
}
}  // namespace

bool ScriptRunner::Parse(const std::string& text, std::vector<ScriptStep>& steps, std::string& error) {
    static const std::map<std::string, std::pair<size_t, size_t>> arity = {
        {"wait", {1, 1}},  {"frames", {1, 1}}, {"click", {1, 1}}, {"press", {1, 1}},     {"release", {1, 1}},
        {"drag", {2, 2}},  {"drop", {1, 2}},   {"tap", {2, 2}},   {"run", {0, 0}},       {"pause", {0, 0}},
        {"shot", {0, 1}},  {"highlight", {1, 2}}, {"until", {1, 1}},
        {"type", {1, 64}}, {"key", {1, 64}}, {"words", {0, 0}},
    };
    std::istringstream in(text);
    std::string line;
    int n = 0;
    long frames = 0;
    // After an error, steps holds the lines read before the bad one.
    steps.clear();
    while (std::getline(in, line)) {
        ++n;
        // "#" starts a comment, except in a colour argument (#RRGGBB).
        for (size_t hash = line.find('#'); hash != std::string::npos; hash = line.find('#', hash + 1)) {
            // A colour is a "#" after a space, six hex digits, then a space or the line's end. In
            // "highlight Box #ff8800 # note" the first "#" stays and the second cuts the line.
            // When hex digits run to the end, find_first_not_of gives npos, which also passes the
            // comparison.
            bool colour = hash > 0 && std::isspace(static_cast<unsigned char>(line[hash - 1])) && hash + 7 <= line.size() &&
                          line.find_first_not_of("0123456789abcdefABCDEF", hash + 1) >= hash + 7 &&
                          (hash + 7 == line.size() || std::isspace(static_cast<unsigned char>(line[hash + 7])));
            if (!colour) {
                line.resize(hash);
                break;
            }
        }
        std::istringstream words(line);
        ScriptStep step{n, "", {}};
        // Blank and comment lines make no step, but n has counted them, so the numbers in errors
        // match the text.
        if (!(words >> step.verb)) continue;
        for (std::string w; words >> w;) step.args.push_back(w);
        auto it = arity.find(step.verb);
        if (it == arity.end()) {
            error = "line " + std::to_string(n) + ": unknown step '" + step.verb + "'";
            return false;
        }
        if (step.args.size() < it->second.first || step.args.size() > it->second.second) {
            error = "line " + std::to_string(n) + ": '" + step.verb + "' takes " + std::to_string(it->second.first) +
                    (it->second.first != it->second.second ? " to " + std::to_string(it->second.second) : "") +
                    " argument(s)";
            return false;
        }
        float v = 0;
        if ((step.verb == "wait" || step.verb == "frames") && (!number(step.args[0], v) || v < 0)) {
            error = "line " + std::to_string(n) + ": '" + step.args[0] + "' is no number of " +
                    (step.verb == "wait" ? "seconds" : "frames");
            return false;
        }
        // Bounded before any arithmetic: a float of 3e38 fits no frame count.
        if (step.verb == "wait" && v > kMaxWaitSeconds) {
            error = "line " + std::to_string(n) + ": wait " + step.args[0] + ": a wait is at most " +
                    std::to_string(static_cast<int>(kMaxWaitSeconds)) + " seconds";
            return false;
        }
        if (step.verb == "frames" && v > static_cast<float>(kMaxFrames)) {
            error = "line " + std::to_string(n) + ": frames " + step.args[0] + ": a step runs at most " +
                    std::to_string(kMaxFrames) + " frames";
            return false;
        }
        // A wait counts as its frames at the default frame time. Each step is already bounded and
        // the sum is tested after each addition, so it cannot overflow. Frames run by other steps,
        // such as drags, are not counted.
        if (step.verb == "wait" || step.verb == "frames") {
            frames += step.verb == "wait" ? std::lround(v / engine::Engine::kDefaultFrameTime) : static_cast<long>(v);
            if (frames > kMaxScriptFrames) {
                error = "line " + std::to_string(n) + ": the script's waits and frames pass " +
                        std::to_string(kMaxScriptFrames) + " frames (an hour of play)";
                return false;
            }
        }
        if (step.verb == "shot" && !step.args.empty() && !PlainFileName(step.args[0])) {
            error = "line " + std::to_string(n) + ": shot " + step.args[0] +
                    ": a named shot is a file name beside the screenshot, without folders";
            return false;
        }
        // Only receives the result of the check; Step looks the names up again.
        engine::KeyPress press;
        if (step.verb == "key")
            for (const auto& name : step.args)
                if (!InputBridge::KeyFromName(name, press)) {
                    error = "line " + std::to_string(n) + ": unknown key '" + name + "'";
                    return false;
                }
        if (step.verb == "tap")
            for (const auto& a : step.args)
                if (!number(a, v) || v < 0 || v > 1) {
                    error = "line " + std::to_string(n) + ": tap takes two shares of the screen between 0 and 1";
                    return false;
                }
        steps.push_back(step);
    }
    return true;
}

// Roots are searched in order and the first match wins, so of several active objects with one name
// the earliest is used.
engine::GameObject* ScriptRunner::Find(const std::string& name) const {
    for (auto& root : engine::World::Roots())
        if (auto* g = findActive(root.get(), name)) return g;
    return nullptr;
}

void ScriptRunner::Frames(int n) {
    for (int i = 0; i < n; ++i) hooks_.frame();
}

// written_ lists only pictures that were really saved.
bool ScriptRunner::Shot(const std::string& path, std::string& error) {
    Picture p = hooks_.drawnFrame();
    if (p.empty() || !p.SavePng(path)) {
        error = "the picture " + path + " could not be written";
        return false;
    }
    written_.push_back(path);
    return true;
}

// target is called only after the press and two frames, so the drop place is looked up in the
// scene as it is with the drag under way.
bool ScriptRunner::Drag(engine::GameObject* from, const std::function<engine::GameObject*()>& target,
                        std::string& error) {
    auto a = engine::UI::ScreenRect(from);
    if (!a) {
        error = "'" + from->name + "' is not on the screen";
        return false;
    }
    engine::Vector2 start = a->center();
    engine::Input::PressAt(start);
    Frames(2);
    engine::GameObject* to = target();
    auto b = to ? engine::UI::ScreenRect(to) : std::nullopt;
    if (!b) {
        // The pointer is let go before failing, so it is not left pressed.
        engine::Input::ReleaseAt(start);
        Frames(2);
        // A message already set by target, such as a missing object, is more exact and is kept.
        if (error.empty()) error = "'" + (to ? to->name : std::string("the target")) + "' is not on the screen";
        return false;
    }
    engine::Vector2 end = b->center();
    const int steps = 12;
    // Twelve moves with a frame each, so the game sees the pointer travel: over 240 pixels it goes
    // 20 a frame, and the last move, at t = 1, lands on the target's centre.
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / steps;
        engine::Input::MoveTo(start + (end - start) * t);
        Frames(1);
    }
    Frames(3);  // hold over the target a moment
    engine::Input::ReleaseAt(end);
    Frames(2);
    return true;
}

bool ScriptRunner::Step(const ScriptStep& s, const std::string& screenshotPath, std::string& error) {
    // Leaves the message in error, so callers only have to return false on null.
    auto need = [&](const std::string& name) -> engine::GameObject* {
        engine::GameObject* g = Find(name);
        if (!g) error = "no active object named '" + name + "'";
        return g;
    };
    const auto& v = s.verb;
    if (v == "wait") {
        // Bounded when parsed; the frame count is clamped again for a frame time other than the default.
        const double seconds = std::stod(s.args[0]);
        // At a frame time of 0.02, 1.5 seconds become 75 frames. The clamp comes before the cast,
        // since a double too large for an int has no defined result.
        const double count = std::round(seconds / static_cast<double>(engine::Engine::frameTime()));
        Frames(static_cast<int>(std::clamp(count, 0.0, static_cast<double>(kMaxFrames))));
    } else if (v == "type") {
        engine::GameObject* g = need(s.args[0]);
        if (!g) return false;
        auto* field = g->GetComponent<engine::InputField>();
        if (!field) {
            error = "'" + s.args[0] + "' is not a text field";
            return false;
        }
        // As a keyboard would: the field takes the focus, the text is typed in, the edit ends.
        std::string text;
        // Parse split the text at white space, so the words are joined again by single spaces and
        // longer gaps shrink to one. With a name alone the text is empty and the field is just
        // cleared.
        for (size_t i = 1; i < s.args.size(); ++i) text += (i > 1 ? " " : "") + s.args[i];
        field->ActivateInputField();
        // Cleared first, because AppendText would add to what the field already holds.
        field->SetText("");
        field->AppendText(text);
        field->DeactivateInputField();
        Frames(1);
    } else if (v == "key") {
        // One key a frame, as fingers would.
        for (const auto& name : s.args) {
            engine::KeyPress press;
            // The result can be ignored: Parse has refused unknown key names.
            InputBridge::KeyFromName(name, press);
            engine::Input::PressKey(press);
            Frames(1);
        }
    } else if (v == "until") {
        // The game waits on a server: frames with a short real pause, bounded in real time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kMaxUntilSeconds);
        // Find sees active objects only, so this also waits for an existing object to be switched
        // on.
        while (!Find(s.args[0])) {
            // The end of the game, told by hooks_.over, also fails the wait. That hook may be
            // unset, so it is tested before the call.
            if (std::chrono::steady_clock::now() > end || (hooks_.over && hooks_.over())) {
                error = "'" + s.args[0] + "' did not appear within " + std::to_string(static_cast<int>(kMaxUntilSeconds)) +
                        " seconds";
                return false;
            }
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Frames(2);
    } else if (v == "frames") {
        const double count = std::stod(s.args[0]);
        // The cast drops a fraction as Parse does when counting: 2.7 runs 2 frames.
        Frames(static_cast<int>(std::clamp(count, 0.0, static_cast<double>(kMaxFrames))));
    } else if (v == "click" || v == "press" || v == "release") {
        engine::GameObject* g = need(s.args[0]);
        if (!g) return false;
        if (v == "click") engine::Input::Click(g);
        else if (v == "press") engine::Input::Press(g);
        else engine::Input::Release(g);
        Frames(1);
    } else if (v == "drag") {
        engine::GameObject* a = need(s.args[0]);
        // need fills error when the target is missing, and Drag passes that message on.
        return a && Drag(a, [&] { return need(s.args[1]); }, error);
    } else if (v == "drop") {
        // A block listed in names_.blocks is sought by its mapped name, others by the word in the
        // script. If that finds nothing, "Button" is added to the script's word: Walk is tried as
        // WalkButton.
        auto it = names_.blocks.find(s.args[0]);
        std::string entry = it != names_.blocks.end() ? it->second : s.args[0];
        engine::GameObject* from = Find(entry);
        if (!from) from = Find(s.args[0] + "Button");
        if (!from) {
            error = "no palette entry '" + entry + "' for the block '" + s.args[0] + "' (does the stage offer it?)";
            return false;
        }
        return Drag(from, [&]() -> engine::GameObject* {
            // A named target must exist; without one, the first active panel in the order of
            // names_.mainPanel is taken.
            if (s.args.size() > 1) return need(s.args[1]);
            for (const auto& name : names_.mainPanel)
                if (engine::GameObject* panel = Find(name)) return panel;
            error = "no main panel to drop into";
            return nullptr;
        }, error);
    } else if (v == "tap") {
        float x = std::stof(s.args[0]), y = std::stof(s.args[1]);
        // The script measures y from the top and the input from the bottom: on a screen 800 high,
        // a y of 0.25 becomes 600.
        engine::Vector2 p{x * engine::Screen::width(), (1 - y) * engine::Screen::height()};
        engine::Input::PressAt(p);
        engine::Input::ReleaseAt(p);
        Frames(1);
    } else if (v == "run" || v == "pause") {
        if (!InputBridge::ClickFirst(v == "run" ? names_.run : names_.pause)) {
            error = "no " + v + " button to press";
            return false;
        }
        Frames(1);
    } else if (v == "highlight") {
        // "off" is passed on as an empty name. Without the hook this step does nothing and still
        // succeeds, unlike words.
        if (hooks_.highlight)
            hooks_.highlight(s.args[0] == "off" ? "" : s.args[0],
                             s.args.size() > 1 ? parseColor(s.args[1]) : engine::Color(1, 0, 1, 1));
    } else if (v == "words") {
        if (!hooks_.words) {
            error = "words: the shown words cannot be checked here";
            return false;
        }
        Frames(1);  // laid out as this frame draws them
        const std::string found = hooks_.words();
        if (!found.empty()) {
            error = "words under 14 px or cut:" + found;
            return false;
        }
    } else if (v == "shot") {
        fs::path base(screenshotPath);
        std::string path;
        // A named shot goes into the screenshot's folder and does not move the count of unnamed
        // ones.
        if (!s.args.empty()) {
            path = (base.parent_path() / s.args[0]).string();
        } else if (unnamedShots_++ == 0) {
            path = screenshotPath;
        } else {
            // The count has already gone up in the test above, so with "out.png" the first unnamed
            // shot is "out.png" and the second "out-2.png".
            path = (base.parent_path() / (base.stem().string() + "-" + std::to_string(unnamedShots_) + base.extension().string()))
                       .string();
        }
        return Shot(path, error);
    }
    return true;
}

// An early end of the game counts as success: stoppedAt_ then holds the line of the first step not
// run, and otherwise stays 0.
bool ScriptRunner::Run(const std::vector<ScriptStep>& steps, const std::string& screenshotPath, std::string& error) {
    bool shots = false;
    stoppedAt_ = 0;
    for (const auto& s : steps) {
        if (hooks_.over && hooks_.over()) {
            stoppedAt_ = s.line;
            return true;
        }
        // Noted before the step runs, so a script that takes its own pictures gets no extra one at
        // the end.
        if (s.verb == "shot") shots = true;
        if (!Step(s, screenshotPath, error)) {
            error = "line " + std::to_string(s.line) + " (" + s.verb + "): " + error;
            return false;
        }
    }
    // If the game ended during the last step, no closing picture is taken and stoppedAt_ stays 0,
    // since no step was left out.
    if (hooks_.over && hooks_.over()) return true;
    // A script without a shot step still yields one picture, unless the path is empty.
    if (!shots && !screenshotPath.empty()) return Shot(screenshotPath, error);
    return true;
}

}  // namespace render
