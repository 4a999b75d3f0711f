#pragma once

#include "config/LangType.h"

#include <string>

// The terms panel lives in the shell, above this folder; only its name is known here.
class TNCPanelManager;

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
    // The terms panel of the current scene, or a new one made from the template
    // "Prefabs/TNC/TNCCanvas" when the scene has none; none (with an error logged) when the
    // template is not registered. Defined with the panel (shell/GameManagerTNCPanel.cpp).
    static TNCPanelManager* GetTNCPanelManager();
};
