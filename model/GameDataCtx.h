#pragma once

#include <string>

// Values the menus hand to the game scene and that outlive every scene. They keep their
// value from stage to stage until something sets them again.
struct GameDataCtx {
    static inline int commandsAvailable = 20;  // total block limit of the main panel; -1 = unlimited
    static inline int functionOneLimit = 20;   // block limit of function panel 1; -1 = unlimited
    static inline int functionTwoLimit = 20;   // block limit of function panel 2; -1 = unlimited
    static inline bool isSinglePlayer = true;
    static inline std::string stageIds = "";
    static inline std::string stageNums = "";
    static inline float stagePageScrollValue = 0;
    static inline bool needAuthorizationHeader = false;
    static inline bool isDeveloperMode = false;
    static inline bool showNextLevelPopUp = false;
    static inline std::string chosenChecksum = "";
    static inline bool isShowTutorial = false;
    static inline bool isShowMissionHand = false;
    static inline bool IsLevelMapDefaultShowLoginPanel = false;
    static inline bool HasUpdatedUserProgressBeforeGetLevelList = false;
    static inline std::string ZUDAAppCallAppToken = "";

    // Puts every value back to what it is when the app starts.
    static void ResetToStartValues() {
        commandsAvailable = 20;
        functionOneLimit = 20;
        functionTwoLimit = 20;
        isSinglePlayer = true;
        stageIds.clear();
        stageNums.clear();
        stagePageScrollValue = 0;
        needAuthorizationHeader = false;
        isDeveloperMode = false;
        showNextLevelPopUp = false;
        chosenChecksum.clear();
        isShowTutorial = false;
        isShowMissionHand = false;
        IsLevelMapDefaultShowLoginPanel = false;
        HasUpdatedUserProgressBeforeGetLevelList = false;
        ZUDAAppCallAppToken.clear();
    }
};
