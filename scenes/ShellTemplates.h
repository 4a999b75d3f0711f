#pragma once

namespace engine {
class GameObject;
}
class GeneralLoadingScreen;

// The app shell's object templates, registered as resources by the paths the game loads them
// from: the alert popup "Prefabs/LCGeneralPopupCanvas" with its panel frame
// "Prefabs/LCGeneralPanel", the blocking loading overlay "Prefabs/LCGeneralLoadingCanvas", the
// terms panel "Prefabs/TNC/TNCCanvas" and the general loading screen
// "Prefabs/GeneralLoadingScreen". Templates survive scene loads; each is made once.
class ShellTemplates {
public:
    static constexpr const char* kPanelFramePath = "Prefabs/LCGeneralPanel";
    static constexpr const char* kGeneralLoadingScreenPath = "Prefabs/GeneralLoadingScreen";

    // Makes every template that is not registered yet.
    static void RegisterAll();

    static engine::GameObject* PanelFrameTemplate();
    static engine::GameObject* AlertPopupTemplate();
    static engine::GameObject* LoadingCanvasTemplate();
    static engine::GameObject* TNCCanvasTemplate();
    static engine::GameObject* GeneralLoadingScreenTemplate();

    // A general loading screen in the current scene (shown), made from its template.
    static GeneralLoadingScreen* AddGeneralLoadingScreen();
};
