#pragma once

#include "progression/SelectionAnswer.h"

#include <functional>
#include <optional>
#include <string>

// What the level and chapter screens share: their scene names, the event-log tracker, the
// loading screen and the hooks into the chapter pages' introduction.
struct SelectionScreens {
    static inline const std::string LevelMapScene = "LevelMap";
    static inline const std::string StageMapScene = "StageMap";
    static inline const std::string GameScene = "GameScene";

    // The chapter pages' introduction: its start and its arrow; unset: there is none.
    static inline std::function<void()> startStageMapTutorial;
    static inline std::function<void(bool active)> setStageMapTutorialArrowActive;

    // The account's tutorial progress on the menus (0 new, 1 on the chapter pages, 2 done).
    static int TutorialState();
    static void SetTutorialState(int state);

    static void Track(const std::string& tracker);
    static void ShowLoading();
    static void HideLoading();
    static void ShowTokenInvalid();

    // Reads a list answer of the server. Anything but a good list is handled as both screens
    // handle it: the failure's errors logged, then the token-invalid view or showError; nullopt then.
    static std::optional<SelectionAnswer> ReadListAnswer(const std::string& body, const std::function<void()>& showError,
                                                         const std::function<void(const std::string&)>& logError);
};
