/*
 * Builds a plain notice screen with the missing scene's name in it, and registers that builder
 * under scene names that are still free.
 */
#include "scenes/NotBuiltSceneBuilder.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "engine/UICanvas.h"
#include "scenes/SceneParts.h"
#include "shell/LanguageManager.h"

using engine::GameObject;

void NotBuiltSceneBuilder::Build(const std::string& sceneName) {
    engine::Debug::LogWarning("[Scenes] The scene \"" + sceneName + "\" is not built yet; showing a notice instead.");
    GameObject* root = GameObject::Create("NotBuiltCanvas");
    root->rect.anchorMin = {0, 0};
    root->rect.anchorMax = {1, 1};
    root->rect.sizeDelta = {0, 0};
    root->AddComponent<engine::Canvas>();
    sceneparts::AddImage(sceneparts::Fill("Background", root), "", engine::Color(0.12f, 0.16f, 0.30f, 1));
    GameObject* notice = GameObject::Create("NotBuiltText", root);
    notice->rect.sizeDelta = {1600, 300};
    engine::Label* label = sceneparts::AddLabel(notice, "", 52);
    label->color = engine::Color::white();
    // Without a LanguageManager the label keeps its empty text, so just the background shows; the
    // log warning above still names the scene.
    if (auto* language = engine::Singleton<LanguageManager>::Instance()) {
        label->font = language->GetFont();
        label->text = language->GetWord("SCENE_NOT_BUILT_YET", std::vector<std::string>{sceneName});
    }
}

// Run this after the real scenes are registered, since a name already taken is skipped. The
// callback holds its own copy of the name because the list may be gone when the scene loads.
void NotBuiltSceneBuilder::RegisterWhereMissing(const std::vector<std::string>& sceneNames) {
    for (const std::string& name : sceneNames)
        if (!engine::SceneManager::HasScene(name)) engine::SceneManager::RegisterScene(name, [name] { Build(name); });
}
