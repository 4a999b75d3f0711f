#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "engine/UIScrollRect.h"
#include "progression/EntireStageObject.h"
#include "progression/LevelMapPaging.h"
#include "progression/ScrollRectSnap.h"
#include "progression/StageDescriptionPanel.h"
#include "progression/StageInfo.h"
#include "shell/LangChangeEvent.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

// The chapter pages of the scene "StageMap": one EntireStageObject per chapter of the chosen
// level, side by side in a horizontal scroll view, their question buttons, the mission
// briefing, the locked dialog and the way into the game scene.
//
// The first level and the others have a scroll view and a page container each. A container
// holds as many pages as the level has chapters: pages are made from the chapter template
// when there are more chapters than pages, and pages left over are hidden.
class LevelMapManager : public Quorvane::LogableMonoBahaviour {
public:
    static inline LevelMapManager* instance = nullptr;
    static inline const std::string DefaultBriefingImage = "/images/General_1.png";
    static inline const std::string FemaleProfileSprite = "UI/ProfileGirl";

    std::vector<std::string> stageNumTexts;   // each chapter page's number text
    std::vector<std::string> stageNameTexts;  // each chapter page's title
    engine::Ref<LevelStageObject> lastStageObject;
    bool isTutorialStarted = false;
    bool updateStageLanguage = false;

    // Element 0 for the first level, element 1 for any other.
    std::array<engine::Ref<engine::GameObject>, 2> stageContainers;
    std::array<engine::Ref<engine::ScrollRect>, 2> scrollViews;
    std::array<engine::Ref<ScrollRectSnap>, 2> snaps;
    engine::Ref<engine::GameObject> chapterTemplate;  // an inactive page with an EntireStageObject
    float pageWidth = 1600;                           // each page's width in the scroll view
    engine::Ref<LevelMapPaging> paging;
    engine::Ref<StageDescriptionPanel> stageDescriptionPanel;
    engine::Ref<StageDescriptionPanel> stageDescriptionPanelSmall;
    engine::Ref<engine::GameObject> lockedDialog;
    engine::Ref<engine::Label> lockedDialogText;
    engine::Ref<engine::GameObject> errorMessage;
    engine::Ref<engine::Image> profilePicture;
    engine::Ref<engine::Label> profileName;
    std::vector<engine::Ref<engine::Label>> fontLabels;  // labels that take the language's font

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void GetStageLevels();
    void TryAgainButton();
    void CreateStages(const nlohmann::ordered_json& result);
    void UpdateStageName(const nlohmann::ordered_json& result);
    void ShowNextLevelPopUp();
    void OpenLockedDialog(const std::string& messageKey);
    void CloseLockedDialog();
    void OpenDescriptionPanel(const StageInfo& info);
    void CloseDescriptionPanel();
    void GoToGame();
    void SaveScrollValue();
    void BackButton();
    void UpdateLastStageButton(LevelStageObject* stageObject);
    void ActivateStartButton(LevelStageObject* clickedStageButton);
    void ArrowClicked(bool isLeft);
    const std::vector<std::string>& GetStageNumTexts() const { return stageNumTexts; }
    const std::vector<std::string>& GetStageNameTexts() const { return stageNameTexts; }

    // The shown level's pages (those in use), in chapter order.
    std::vector<EntireStageObject*> Chapters() const;
    int levelIndex() const { return levelIndex_; }  // 0 first level, 1 any other
    engine::ScrollRect* activeScrollView() const { return scrollViews[static_cast<size_t>(levelIndex_)].get(); }

private:
    void OnListAnswer(const std::string& body);
    void ShowErrorMessage();
    void OnLangChanged();
    // Makes or hides pages so the container has count of them, placed at the table's positions.
    void LayOutPages(int count, const std::vector<float>& positions);
    int levelIndex_ = 0;
    int chapterCount_ = 0;
    std::optional<LangChangeEvent::ListenerId> langListener_;
};
