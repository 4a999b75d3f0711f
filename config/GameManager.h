#pragma once

#include "config/LangType.h"

#include <string>

// Edition-dependent answers: the first scene, the terms-and-privacy files.
class GameManager {
public:
    // "Login" for ZUDA, "VerifyAppData" for LearningCenter, "VerifyAppData_RYX" for Kestrin.
    static std::string GetFirstSceneName();
    // Whether level details are loaded at construction: everywhere but in the configuration scene.
    static bool GetIsExplicitInitLevelDetails();
    // "Android_" followed by the app version.
    static std::string GetOSAndVersionString();
    // The terms file of a language in the unpacked terms folder; "" for a language without terms code.
    static std::string GetTNCPPTxtFilePath(LangType lang);
    static bool CheckIsTNCPPFileExist(LangType lang);
    // The same for the edition's root language (TraditionalChinese for ZUDA, else English).
    static bool CheckIsRootLangTNCPPFileExist();
    // The terms file of the current language when it exists, else the English one's path.
    static std::string GetTNCPPFilePathForDisplay();
};
