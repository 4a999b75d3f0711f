/*
 * Holds one question button of a chapter page and decides what a tap on it does. SetStageValues
 * fills it from the server's data and adds it to the stage lists in GameDataCtx. SetStageLevel
 * then either starts the game, reports a locked stage, or stores the stage as the chosen one and
 * has the map manager show its briefing.
 */
#include "progression/LevelStageObject.h"

#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "engine/UISelectable.h"
#include "model/GameDataCtx.h"
#include "net/AccountManager.h"
#include "progression/LevelMapManager.h"
#include "progression/SelectionScreens.h"
#include "shell/WordKeys.h"

#include <charconv>

void LevelStageObject::RemapReferences(const engine::CloneMap& map) {
    map.Remap(rocketShip);
    map.Remap(stageImage);
    map.Remap(stageNumberText);
    map.Remap(lockImage);
    for (auto& star : stars) map.Remap(star);
}

void LevelStageObject::SetStageValues(int chapter, int stage, int status, int starCount, const std::string& stageName,
                                      const nlohmann::ordered_json& info, const std::string& sum, bool showTutorial) {
    chapterId = chapter;
    stageId = stage;
    stageStatus = status;
    numberOfStars = starCount;
    stageNumber = stageName;
    checksum = sum;
    isShowTutorial = showTutorial;
    // Each call appends, so the two lists keep the order of the calls and have matching entries:
    // stages 12 and 13 add "12,13," with a trailing comma.
    GameDataCtx::stageIds += std::to_string(stageId) + ",";
    GameDataCtx::stageNums += stageNumber + ",";
    const bool locked = stageStatus == kLocked;
    const size_t sprite = locked ? 2 : 0;
    if (stageImage && sprite < stageStatusSprites.size()) stageImage->sprite = stageStatusSprites[sprite];
    // Locked stages stay tappable too, because the tap is what opens the locked dialog.
    if (auto* button = gameObject()->GetComponent<engine::Button>()) button->interactable = true;
    if (locked && stageNumberText) stageNumberText->color = kLockedNumberColour;
    engine::SetActive(lockImage, locked);
    // Stars fill from the front: a count of 2 shows elements 0 and 1 and hides the rest.
    for (size_t i = 0; i < stars.size(); ++i) engine::SetActive(stars[i], static_cast<int>(i) < numberOfStars);
    stageInfo = StageInfo::FromJson(info);
    if (stageNumberText) stageNumberText->text = stageNumber;
    gameObject()->SetActive(true);
}

void LevelStageObject::SetStageLevel() {
    LevelMapManager* map = LevelMapManager::instance;
    // Comes before the other cases: a visible rocket means this tap launches the game. Nothing is
    // chosen here, so the launch relies on the choice stored by an earlier tap.
    if (rocketShip && rocketShip->activeSelf()) {
        SelectionScreens::ShowLoading();
        if (map) map->SaveScrollValue();
        GameDataCtx::isDeveloperMode = false;
        engine::SceneManager::LoadScene(SelectionScreens::GameScene);
        return;
    }
    if (stageStatus == kLocked) {
        if (map) map->OpenLockedDialog(WordKeys::LockedDialogText);
        return;
    }
    if (SelectionScreens::TutorialState() == 1 && SelectionScreens::setStageMapTutorialArrowActive)
        SelectionScreens::setStageMapTutorialArrowActive(false);
    SelectionScreens::Track("tap_mission");
    if (auto* account = engine::Singleton<AccountManager>::Instance()) {
        int number = 0;
        // Reads the leading digits without throwing: "12" gives 12, while a name that does not
        // start with a number leaves 0.
        std::from_chars(stageNumber.data(), stageNumber.data() + stageNumber.size(), number);
        account->SetChosenChapterId(chapterId);
        account->SetChosenStageNum(number);
        account->SetChosenStageId(stageId);
        account->SetChosenStageName(stageNumber);
        account->SetPlayerNumber(0);
        account->SetRoomId("null");
    }
    // These values, like the account's, are written before the briefing opens, so they are in
    // place by the time the game can be started from it.
    GameDataCtx::isSinglePlayer = true;
    GameDataCtx::chosenChecksum = checksum;
    GameDataCtx::isShowTutorial = isShowTutorial;
    if (map) {
        map->UpdateLastStageButton(this);
        map->ActivateStartButton(this);
        map->OpenDescriptionPanel(stageInfo);
    }
}
