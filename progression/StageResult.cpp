#include "progression/StageResult.h"

#include "core/AnimationType.h"
#include "core/GameDataCtx.h"
#include "core/PlayerController.h"
#include "core/StarConditionManager.h"
#include "editor/CommandManager.h"
#include "engine/Singleton.h"
#include "engine/Time.h"
#include "shell/AudioManager.h"

using engine::NextFrame;
using engine::Task;
using engine::WaitForSeconds;

void StageResult::Awake() { instance = this; }

void StageResult::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void StageResult::Update() {
    if (!isPaused && continueRunningTime) timeSpent += engine::Time::deltaTime();
}

void StageResult::InitStageResult() {
    isGameEnd = false;
    timeSpent = 0;
    continueRunningTime = true;
    totalStars = 0;
    playerReachEndPoint = 0;
    SetEnergyBarFill(0);
    SetEnergyBarText("0/" + std::to_string(totalStarsInMap));
}

void StageResult::SetTotalNumberOfGoodCrystal(int goodCrystalCount) {
    totalNumberOfGoodCrystal = goodCrystalCount;
    totalStarsInMap += goodCrystalCount;
    if (totalStarsInMap == 0) {
        if (energyBarBase) energyBarBase->SetActive(false);
    } else {
        SetEnergyBarText("0/" + std::to_string(totalStarsInMap));
    }
}

void StageResult::AddStarCollect() {
    ++totalStars;
    std::erase_if(energyFills_, [](const engine::TaskHandle& h) { return h.done(); });
    energyFills_.push_back(StartCoroutine(addEnergyBarValue()));
}

Task StageResult::addEnergyBarValue() {
    float running = EnergyBarFill();
    float target = totalStarsInMap > 0 ? static_cast<float>(totalStars) / static_cast<float>(totalStarsInMap) : 1.0f;
    QVLOG_Normal("totalStars :: " + std::to_string(totalStars) + "   totalStarsInMap :: " +
                     std::to_string(totalStarsInMap),
                 Log::Category::General);
    while (running < target) {
        running += 0.05f;
        co_await NextFrame();
        SetEnergyBarFill(running);
    }
    SetEnergyBarText(std::to_string(totalStars) + "/" + std::to_string(totalStarsInMap));
}

void StageResult::EndPointReached() {
    if (isGameEnd) return;
    ++playerReachEndPoint;
    QVLOG_Normal("reach end point::" + std::to_string(playerReachEndPoint), Log::Category::General);
    if (!GameDataCtx::isSinglePlayer) return;  // the shared end of a collaborative run comes with the room's count
    isGameEnd = true;
    if (auto* audio = engine::Singleton<AudioManager>::Instance()) audio->PlayWinningAnimation();
    if (CommandManager* commands = CommandManager::instance)
        commands->SaveCommandToList(TrialScore{GetResultStarCount(), totalStars, GetTimeSpent()});
    StartCoroutine(GameEndAfterDelay());
}

Task StageResult::GameEndAfterDelay() {
    co_await WaitForSeconds(kGameEndDelay);
    GameEnd();
}

void StageResult::GameEnd() {
    continueRunningTime = false;
    if (CommandManager* commands = CommandManager::instance) {
        if (GameDataCtx::isSinglePlayer) commands->WinAndStopSimulation();
        else commands->StopRunningSimulation(false);
    }
    const auto& robots = !playerControllers.empty() || !CommandManager::instance
                             ? playerControllers
                             : CommandManager::instance->playerControllers;
    for (const engine::Ref<PlayerController>& robot : robots)
        if (robot) robot->PlayAnimationByIdx(static_cast<int>(AnimationType::Win));
}

void StageResult::EndPointLeave() {
    --playerReachEndPoint;
    QVLOG_Normal("leave end point::" + std::to_string(playerReachEndPoint), Log::Category::General);
    if (playerReachEndPoint < 0) playerReachEndPoint = 0;
}

void StageResult::StopEnergyFill() {
    for (engine::TaskHandle& fill : energyFills_) fill.Stop();
    energyFills_.clear();
}

void StageResult::RestartStarCollect() {
    totalStars = 0;
    playerReachEndPoint = 0;
    SetEnergyBarFill(0);
    SetEnergyBarText("0/" + std::to_string(totalStarsInMap));
}

int StageResult::GetResultStarCount() const {
    if (!isGameEnd) return 0;
    CommandManager* commands = CommandManager::instance;
    StarConditionManager* stars = StarConditionManager::instance;
    if (!commands || !stars) return 0;
    return stars->CheckResultStarCondition(commands->entireListCommandCount, totalStars,
                                           commands->GetLoopConditionList(), commands->GetIfConditionList(),
                                           commands->GetFunctionOneCount(), commands->GetFunctionTwoCount());
}

void StageResult::SetEnergyBarText(const std::string& text) {
    if (energyBarPercentageText) energyBarPercentageText->text = text;
}

float StageResult::EnergyBarFill() const { return energyBar ? energyBar->fillAmount() : barFill_; }

void StageResult::SetEnergyBarFill(float value) {
    barFill_ = value;
    if (energyBar) energyBar->SetFillAmount(value);
}
