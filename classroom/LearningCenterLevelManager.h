#pragma once

#include "classroom/LCLevelDetails.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "engine/UIGraphics.h"
#include "shell/LangChangeEvent.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class ChapterPanelPaging;
class StageDescriptionPanel;

// The learning centre's level screen "LearningCenterLevel": the planet of the current level, the
// chapter cards with their missions, the level list, the mission briefings, the locked dialog
// and the play-with-friends panel.
class LearningCenterLevelManager : public Quorvane::LogableMonoBahaviour {
public:
    struct CurrentLevelInfo {
        int levelId = 0;
        std::string levelName;
        int stageId = 0;
        std::string stageName;
        int questionId = 0;
        std::string questionName;
    };

    static inline LearningCenterLevelManager* instance = nullptr;
    static constexpr float kChaptersShownDelay = 0.5f;

    // In place of the collaboration socket (tests, other programs): enters the collaborative game
    // when one has started and answers whether it did. Unset: the socket's started game decides.
    static inline std::function<bool()> enterCollaborationGame;
    // In place of the socket: whether playing with friends can be offered. Unset: it can while
    // the collaboration connection is open. Not offered: the panel says that it is not available.
    static inline std::function<bool()> isPlayWithFriendsAvailable;

    engine::Ref<engine::GameObject> playgroundPanel;
    engine::Ref<engine::GameObject> playgroundNotAvailable;  // the notice inside playgroundPanel
    engine::Ref<engine::GameObject> playWithFriendsButton;
    engine::Ref<engine::GameObject> chapterParent;
    engine::Ref<ChapterPanelPaging> chapterPaging;
    engine::Ref<engine::GameObject> chapterArrows;
    engine::Ref<engine::GameObject> selectChapterText;
    engine::Ref<engine::GameObject> levelSelectOverlay;
    engine::Ref<engine::GameObject> levelSelectDefaultFrame;
    engine::Ref<engine::Label> levelNumber;
    engine::Ref<engine::Label> levelName;
    engine::Ref<engine::GameObject> levelEntryTemplate;
    engine::Ref<engine::GameObject> levelSelectParent;
    engine::Ref<engine::Animator> planetAnimation;
    std::vector<engine::Ref<engine::GameObject>> planets;
    engine::Ref<engine::GameObject> chapterPanelTemplate;
    engine::Ref<engine::GameObject> missionPanelPrefab;
    engine::Ref<StageDescriptionPanel> stageDescriptionPanel;
    engine::Ref<StageDescriptionPanel> stageDescriptionPanelSmall;
    engine::Ref<engine::Label> lockedDialogText;
    engine::Ref<engine::GameObject> lockedDialog;
    engine::Ref<engine::GameObject> generalErrorMessage;

    std::optional<CurrentLevelInfo> currentLevelInfo;
    std::optional<LCLevelDetails> currentLevelDetails;
    int currentLevelOrder = 0;
    bool isAddedLangChangeEvent = false;
    // The introduction's hand moves from the first mission to the briefing.
    std::function<void()> onFirstMissionTappedInIntroduction;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

    void CheckForCollaborationGame();
    void GetLevelList_LC();
    void SetLevelDetails(const std::vector<LCLevelDetails>& list);
    void GetStageList_LC(bool isManuallyClicked, int chosenLevelId, const std::string& chosenLevelNumber, bool isTryMatchStageId);
    engine::Task CreateChapters(std::vector<LCStageDetails> stageDetailsList, bool isTryMatchStageId);
    void SetCorrectPlanet();
    void SetCurrentLevelDetails(int levelOrder, const LCLevelDetails& levelDetails);
    void UpdateLevelFrameDetail(int levelOrder, const LCLevelDetails& levelDetails);
    void SetCurrentLevelInfo(int levelId, const std::string& levelName, int stageId = 0, const std::string& stageName = "",
                             int questionId = 0, const std::string& questionName = "");

    void OpenLockedDialog(const std::string& message);
    void CloseLockedDialog();
    void OpenDescriptionPanel(const QuestionInStagePopupInfo& info);
    void SetNoImageTextDescriptionPanel(const LocalizationJSONClass& objective);

    void OnClickPlayWithFriendsButton();
    void OnClickClosePlayWithFriends();
    void OnClickOpenLevelSelection();
    void OnClickCloseLevelSelection();
    void OnClickCloseStageDescription();
    void OnClickCloseStageDescriptionSmall();
    void OnClickStageDescriptionPlayButton();
    void OnClickRetryGetLevelAndStageAPI();

    void SetPlayWithFriendsButtonActive(bool active);
    void ChangePlayWithFriendsPanelVisibility(bool visible);
    void ChangeLevelSelectionPanelVisibility(bool visible);
    void CloseStageDescription();
    void CloseStageDescriptionSmall();

private:
    void ChooseLevelAndShow();
    void RefreshLevelLabels();
    void ShowDescription(bool large, const std::string& objective, const std::string& text, const std::string& image);
    std::optional<LangChangeEvent::ListenerId> langListener_;
    engine::TaskHandle chapters_;
};
