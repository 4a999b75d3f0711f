#pragma once

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "engine/UIGraphics.h"
#include "engine/UISelectable.h"
#include "progression/LCStageInfo.h"
#include "shell/LangChangeEvent.h"
#include "shell/WordKeys.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <optional>
#include <string>
#include <vector>

// The result screen of a won stage: crystals and steps, the stars earned, the difficulty slider
// on which the child says how hard the stage was, and the buttons main menu, restart and next.
class ResultPanel : public Quorvane::LogableMonoBahaviour {
public:
    // Slider positions that SetDifficulty puts the handle at, for 0, 1, 2 and anything else.
    static constexpr float kSliderPositions[4] = {0.0f, 0.2f, 0.6f, 0.85f};
    // Lowest slider positions of easy, normal and hard.
    static constexpr float kEasyFrom = 0.18f;
    static constexpr float kNormalFrom = 0.5f;
    static constexpr float kHardFrom = 0.834f;
    // The reveal after the panel opens: stars, then crystals and steps, then the slider, then the light.
    static constexpr float kStarsDelay = 0.45f;
    static constexpr float kCrystalsAndStepsDelay = 1.0f;
    static constexpr float kDifficultyDelay = 0.5f;
    static constexpr float kPointerLightDelay = 0.25f;
    static inline const std::string OpenAnimation = "ResultPanel_On";
    static inline const std::string FillParameter = "Fill";
    // The keys of the five localized labels, in order.
    static inline const std::vector<std::string> LabelKeys = {WordKeys::Result, WordKeys::MissionCompleted,
                                                              WordKeys::Crystal, WordKeys::Steps,
                                                              WordKeys::CommentOnDifficulty};

    int savedDifficultyValue = 0;  // 0 not given, 1 easy, 2 normal, 3 hard
    std::string difficultyTextEasy;
    std::string difficultyTextNormal;
    std::string difficultyTextHard;
    // The learning-centre stage being played, and the question after the one played.
    std::optional<LCStageInfo> currentStageDetail;
    LCQuestionInfo nextLevelQuestionInStageDetail;
    // Edition ZUDA: whether the question is the last of its list, and the next one's id and number.
    bool isLastQuestion_ZUDA = false;
    int nextQuestionId_ZUDA = 0;
    int nextQuestionNum_ZUDA = 0;

    // Scene references (set by the scene; any may be missing).
    engine::Ref<engine::GameObject> panel;         // the panel itself
    engine::Ref<engine::GameObject> panelButtons;  // main menu, restart, next
    engine::Ref<engine::GameObject> nextButton;
    engine::Ref<engine::Animator> panelAnimator;
    engine::Ref<engine::Label> areaValue;  // the mission text
    engine::Ref<engine::GameObject> crystalsAndSteps;
    engine::Ref<engine::Label> crystalsText;
    engine::Ref<engine::Label> crystalsLabel;  // the word over crystalsText; both hidden on a stage without crystals
    engine::Ref<engine::Label> stepsText;
    engine::Ref<engine::GameObject> starParent;
    std::vector<engine::Ref<engine::GameObject>> stars;
    engine::Ref<engine::GameObject> difficultyGroup;
    engine::Ref<engine::Slider> difficultyScrollbar;
    engine::Ref<engine::Animator> difficultyColorAnimator;
    engine::Ref<engine::Label> slideText;
    engine::Ref<engine::GameObject> pointerLight;
    std::vector<engine::Ref<engine::Label>> localizedLabels;  // RESULT, MISSION_COMPLETED, CRYSTAL, STEPS, COMMENT_ON_DIFFICULTY

    void Start() override;
    void OnDestroy() override;

    // Prepares the panel for a new play: next-question facts, the next button, everything hidden
    // and the difficulty back to "not given".
    void InitResultPanel();
    void ResetResultPanel();
    // Shows the first count star objects.
    void SetStarsCount(int count);
    void SetCrystalsAndSteps(const std::string& crystals, const std::string& steps);
    // Shows or hides the crystal figure and its word (a stage without crystals has nothing to count).
    void ShowCrystals(bool shown);
    // Keeps the next learning-centre question.
    void SetStageMapDetailPanel(const LCQuestionInfo& question) { nextLevelQuestionInStageDetail = question; }
    // Shows the panel and reveals its parts one after the other.
    void OpenResultPanel();
    void HidePanel();
    void SetButtonsActive(bool active);

    // Difficulty: the slider position for a value (then handled as a change), the value for the
    // slider position, the label and the word sent to the server.
    void SetDifficulty(int value);
    void OnDifficultyScrollValueChanged();
    static int DifficultyValueForPosition(float position);
    void SetSlideText(int value);
    std::string GetSelectedDifficultyString(bool isGameCompleted) const;

    // Edition ZUDA: the next question from the game context's lists of ids and numbers.
    void SetNextQuestionInfo_ZUDA();
    void CheckNextLevelButton();

    // Buttons.
    void OnClickMainMenuButton();
    void OnClickRestartButton();
    void OnClickNextButton();
    // After the next button's send: the next question, in this scene (learning centre) or
    // through the stage map.
    void GoToNextQuestion();

    void OnLangChanged();

private:
    engine::Task RevealParts();
    void ApplyDifficultyPosition(float position);
    void ReportToTracker(const std::string& tracker) const;
    // Level, chapter and question of the play, as every result-panel report carries them.
    struct PlayFacts {
        int levelId;
        std::string levelName;
        int chapterId;
        std::string chapterName;
        int questionId;
        std::string questionName;
    };
    static PlayFacts CurrentPlay();
    void SendThen(bool sendEntireTrial, std::function<void()> afterwards);

    std::optional<LangChangeEvent::ListenerId> langListener_;
    engine::TaskHandle reveal_;
};
