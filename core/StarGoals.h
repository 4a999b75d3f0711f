#pragma once

#include "model/StarConditionCounts.h"
#include "model/StarConditionRules.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "shell/LangChangeEvent.h"
#include "shell/LocalizationJSONClass.h"

#include <array>
#include <optional>
#include <string>

// The stage's three star goals explained to the child: a goal card before the run (shown when
// the stage is ready, put away by its button or the run, opened again by the goal button), and
// beside the result panel each star's goal, whether it was earned and, if not, why.
//
// A star's goal is the stage's display text for it in the current language (English when that
// language has none); without one it is told from the condition itself. The words change with
// the language while shown.
class StarGoals : public engine::Component {
public:
    static inline StarGoals* instance = nullptr;

    struct Row {
        engine::Ref<engine::Image> star;
        engine::Ref<engine::Label> text;
    };

    engine::Ref<engine::GameObject> goalCard;
    engine::Ref<engine::GameObject> speakButton;  // on the goal card: reads it again (read-aloud on)
    std::array<Row, 3> goalRows;
    engine::Ref<engine::GameObject> resultCard;
    std::array<Row, 3> resultRows;

    static constexpr const char* kEarnedSprite = "UI/ResultStar";
    static constexpr const char* kMissedSprite = "UI/ResultStarEmpty";

    void Awake() override;
    void OnDestroy() override;

    // The stage's "starCondition" object as JSON text (the stage definition's).
    void SetStage(const std::string& starConditionJson);
    // Shows the goal card; with read-aloud on it is also read out, and its speak button offered.
    void ShowGoalCard();
    // What the goal card says, as one text: its title and the three goals.
    std::string GoalCardSpeech() const;
    bool ReadGoalCardAloud() const;
    void HideGoalCard();
    void ToggleGoalCard();
    bool IsGoalCardShown() const { return goalCard && goalCard->activeSelf(); }

    // The result of a won stage: its stars and what the program and its run had.
    void ShowResult(int stars, const StarConditionCounts& counts);

    // The goal of star n (1..3) in the current language.
    std::string GoalText(int n) const;
    // Why star n was missed with these counts ("" when it was earned or there is nothing to say).
    std::string MissedReason(int n, int stars, const StarConditionCounts& counts) const;

private:
    void Refresh();
    static std::string PartText(const starconditions::ConditionPart& part, bool withActual);

    std::array<std::string, 3> conditions_;
    std::array<LocalizationJSONClass, 3> displays_;
    std::optional<std::pair<int, StarConditionCounts>> result_;
    LangChangeEvent::ListenerId listener_ = 0;
};
