#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "engine/UIGraphics.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <string>
#include <vector>

class PlayerController;

// The score of the current attempt of a stage: crystals collected, robots on their end flag,
// time spent; fills the crystal energy bar and decides the win. One per game scene.
class StageResult : public Quorvane::LogableMonoBahaviour {
public:
    // The scene's instance; set when it wakes, cleared when it is destroyed.
    static inline StageResult* instance = nullptr;

    static constexpr float SendEntireTrialsToleratePeriod = 0.75f;
    static inline const std::string DifficultyString_Unknown = "unknown";
    static inline const std::string DifficultyString_Easy = "easy";
    static inline const std::string DifficultyString_Normal = "normal";
    static inline const std::string DifficultyString_Hard = "hard";

    int totalStars = 0;                // good crystals collected in the current attempt
    int totalStarsInMap = 0;           // good crystals the stage holds
    int totalNumberOfGoodCrystal = 0;  // good crystals in magic boxes (last value given)
    int playerReachEndPoint = 0;       // robots now standing on their end flag; never below 0
    bool isGameEnd = false;            // the stage has been won
    float timeSpent = 0;               // seconds of play since the scene (re)started
    bool isPaused = false;             // the app has lost focus
    bool continueRunningTime = true;   // the clock runs
    bool leaveRoomOpen = false;        // the pause / leave panel is open

    // Scene references: the energy bar's base object, its fill and its text.
    engine::Ref<engine::GameObject> energyBarBase;
    engine::Ref<engine::Image> energyBar;
    engine::Ref<engine::Label> energyBarPercentageText;
    // The scene's robots; the command manager's when the scene gives none.
    std::vector<engine::Ref<PlayerController>> playerControllers;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) { isPaused = !hasFocus; }

    // Resets the attempt: not won, clock from 0 and running, no crystals, nobody on the flag.
    void InitStageResult();
    // Adds the good crystals of the magic boxes to those lying on the map.
    void SetTotalNumberOfGoodCrystal(int goodCrystalCount);
    // One more good crystal collected; the energy bar fills up to the new share.
    void AddStarCollect();
    // A robot entered / left its end flag. In single-player play the first arrival wins: the
    // attempt is recorded at once and the game ends 0.5 seconds later.
    void EndPointReached();
    void EndPointLeave();
    // Stops the bar animation.
    void StopEnergyFill();
    // Back to no crystals and nobody on the flag, the bar empty.
    void RestartStarCollect();

    // The stars of the attempt: 0 unless the stage is won.
    int GetResultStarCount() const;
    // Play time in whole milliseconds.
    int GetTimeSpent() const { return static_cast<int>(timeSpent * 1000.0f); }
    int GetTotalStars() const { return totalStars; }
    bool GetIsGameEnd() const { return isGameEnd; }

    // The end of a won game: the clock stops, the run stops where it is, the robots celebrate.
    void GameEnd();

    static constexpr float kGameEndDelay = 0.5f;

private:
    engine::Task addEnergyBarValue();
    engine::Task GameEndAfterDelay();
    void SetEnergyBarText(const std::string& text);
    float EnergyBarFill() const;
    void SetEnergyBarFill(float value);

    float barFill_ = 0;  // the running fill when the scene has no bar
    std::vector<engine::TaskHandle> energyFills_;
};
