#pragma once

#include "render/GLBackend.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace render {

// One step of a screenshot script.
struct ScriptStep {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
};

// Replays input steps on the running game, frame by frame, and writes pictures where asked.
// A script is text, one step a line ("#" starts a comment):
//
//   wait SECONDS          let the game run that long (at most kMaxWaitSeconds)
//   frames N              run N frames (at most kMaxFrames)
//   type NAME [TEXT...]   type the words (joined by single spaces) into the named text field
//   until NAME            run frames until the named object is active (the game waits on a
//                         server: real time, at most kMaxUntilSeconds)
//   click NAME            press and release on the named object
//   press NAME | release NAME
//   drag NAME TARGET      press on NAME, move the pointer onto TARGET over a few frames, release
//   drop BLOCK [TARGET]   drag the palette entry of a block into the main panel (or TARGET);
//                         BLOCK is a block's name or its code in the command notation (F, TL, ...)
//   tap X Y               press and release at a point given as shares of the screen (from the top left)
//   run | pause           what Space and Escape do: the run (or stop) button, the pause button
//   shot [FILE]           write a picture of this frame (PNG); FILE is a name beside the
//                         screenshot file, without folders
//   highlight NAME [#RRGGBB] | highlight off
//                         draw NAME and everything under it in one flat colour (for checks)
//   words                 fail unless every shown label is drawn 14 px high or more with no
//                         word cut and no line wider than its box
//
// Objects are found by name among the active objects of the scene.
class ScriptRunner {
public:
    // Names the game gives to what the script talks about.
    struct Names {
        std::map<std::string, std::string> blocks;  // block code or name -> palette entry name
        std::vector<std::string> mainPanel;         // drop targets, tried in order
        std::vector<std::string> run, pause;
    };
    struct Hooks {
        std::function<void()> frame;            // one frame, not drawn
        std::function<Picture()> drawnFrame;    // one frame, drawn and read back
        std::function<void(const std::string&, engine::Color)> highlight;  // "" clears
        std::function<bool()> over;             // the play has ended (the game was left): stop there
        std::function<std::string()> words;     // the shown labels under 14 px or cut ("" when none)
    };

    // Bounds of the steps that let the game run: one step, and all of them together (counted at
    // the default frame time). A script beyond them is refused when parsed.
    static constexpr float kMaxWaitSeconds = 600.0f;
    static constexpr long kMaxFrames = 36000;
    static constexpr float kMaxUntilSeconds = 30.0f;
    static constexpr long kMaxScriptFrames = 216000;  // an hour of play
    // A script file larger than this is not read.
    static constexpr std::size_t kMaxScriptBytes = 1u << 20;

    static bool Parse(const std::string& text, std::vector<ScriptStep>& steps, std::string& error);

    ScriptRunner(Names names, Hooks hooks) : names_(std::move(names)), hooks_(std::move(hooks)) {}
    // Runs the steps; pictures go to screenshotPath (the first shot without a file name), then
    // to numbered names beside it; a named shot is written beside it. When no step takes a
    // shot, one is taken after the last step. When the play ends (hooks.over) the remaining
    // steps are skipped. False with the reason when a step fails.
    bool Run(const std::vector<ScriptStep>& steps, const std::string& screenshotPath, std::string& error);
    const std::vector<std::string>& written() const { return written_; }
    // The line of the first step not run because the play had ended; 0 when every step ran.
    int stoppedAt() const { return stoppedAt_; }

private:
    bool Step(const ScriptStep& s, const std::string& screenshotPath, std::string& error);
    engine::GameObject* Find(const std::string& name) const;
    void Frames(int n);
    bool Shot(const std::string& path, std::string& error);
    // The target is looked up once the source is pressed, as a finger aims at what shows then
    // (taking a block can show or hide objects); none found ends the drag where it started.
    bool Drag(engine::GameObject* from, const std::function<engine::GameObject*()>& to, std::string& error);

    Names names_;
    Hooks hooks_;
    std::vector<std::string> written_;
    int unnamedShots_ = 0;
    int stoppedAt_ = 0;
};

}  // namespace render
