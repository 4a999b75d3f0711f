/*
 * Keeps a planet's name and, on a tap, stores it in the account before loading the game scene;
 * without an account manager the scene is loaded all the same.
 */
#include "progression/LevelMapButton.h"

#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/AccountManager.h"

void LevelMapButton::SetPlanet(const std::string& name) {
    planetName = name;
    if (nameText) nameText->text = name;
}

void LevelMapButton::SelectPlanet() {
    if (auto* account = engine::Singleton<AccountManager>::Instance()) {
        account->SetChosenPlanetName(planetName);
        account->SetPlayerNumber(0);
    }
    GameDataCtx::isSinglePlayer = true;
    engine::SceneManager::LoadScene("GameScene");
}
