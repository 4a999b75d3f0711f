#pragma once

#include "engine/Math.h"

#include <filesystem>
#include <optional>
#include <string>

// Everything one play of a stage in the desktop game needs around the game scene: the data
// folder and the stored preferences in it, the guest identity, the language, and the stage
// handed to the game as the chosen question with a current cached copy. Without a stage it is
// the start of the whole game: the data folder, the preferences and the language only.
class StageSession {
public:
    struct Options {
        std::string stageText;  // empty: the start of the game
        std::optional<std::filesystem::path> dataDir;  // none: a fresh folder, removed afterwards
        std::optional<int> language;                   // a LangType value
        int questionId = 9001;
        bool noServer = false;  // the stage's player has no game server to send to
        int levelKey = 1;
        bool tutorial = false;  // the stage's guided tutorial runs
    };

    // The language codes of --lang and their LangType values; none for an unknown code.
    static std::optional<int> LanguageOf(const std::string& code);

    explicit StageSession(const Options& options);
    ~StageSession();
    StageSession(const StageSession&) = delete;
    StageSession& operator=(const StageSession&) = delete;

    // False with the reason when the data folder or the cached copy cannot be written.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::filesystem::path& dataFolder() const { return folder_; }

    // Registers the scenes and loads the game scene (it sets the stage up as it starts).
    void OpenGameScene();
    // Registers the scenes and loads the configuration scene, the game's first.
    void OpenStartScene();
    // Whether the game scene has set the stage up.
    static bool StageReady();
    // Whether the game asked for a scene that does not exist yet (the menus): the play is over.
    bool leftTheGame() const { return left_; }

    // Where the camera of single-player play looks and from how far, for a stage.
    struct Frame {
        engine::Vector3 centre{3.5f, 0, 3.5f};
        float distance = 8.0f;
    };
    static Frame FrameOf(const std::string& stageText);

private:
    std::optional<Frame> frame_;
    std::filesystem::path folder_;
    std::filesystem::path previousPersistent_;
    bool temporary_ = false;
    bool left_ = false;
    std::string error_;
    int listener_ = -1;
};
