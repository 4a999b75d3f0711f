#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "shell/LangChangeEvent.h"
#include "telemetry/LogableClass.h"

#include <optional>
#include <string>
#include <vector>

// The start-up screen "VerifyAppData" of the learning-centre edition: the version check and its
// panel, the content update, the stored account's progress (or guest play), the collaboration
// socket, then the learning-centre level screen. The error panel's retry button repeats the step
// that failed. The Kestrin edition's "VerifyAppData_RYX" runs the same steps and ends in its
// level map.
class VerifyAppData : public engine::Component, public Quorvane::LogableClass {
public:
    static constexpr const char* kSceneName = "VerifyAppData";
    static constexpr const char* kKestrinSceneName = "VerifyAppData_RYX";
    enum class APIType : int { CheckVersionUpdate = 0, VerifyTokenAndUpdateUserProgress = 1, PlayAsGuest = 2, UpdateNeedUpdateItems = 3 };

    APIType currentAPIType = APIType::CheckVersionUpdate;
    std::string appUpdateURL;
    // Scene-supplied.
    engine::Ref<engine::GameObject> codingLogo, versionCheckPanel, versionSkipButton, errorMessagePanel;
    std::vector<engine::Ref<engine::Label>> localizedLabels;  // NEW_VERSION_AVAILABLE, UPDATE_VERSION_TEXT, UPDATE, SKIP
    std::vector<engine::Ref<engine::Label>> otherLabels;      // the error panel's texts and the progress line
    engine::Ref<engine::Label> contentProgressText;
    // Where the steps end: the learning-centre level screen, or the Kestrin level map.
    std::string nextScene = "LearningCenterLevel";
    bool connectSocket = true;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnClickAPITryAgainButton() { RetryAPICall(); }
    void OnClickUpdateAppVersion() { UpdateAppVersion(); }
    void OnClickSkipVersionUpdate() { SkipVersionUpdate(); }

    void CheckVersionUpdate();
    void UpdateNeedUpdateItems();
    void StartUpdateNeedUpdateItems();
    void VerifyTokenAndUpdateUserProgress();
    void PlayAsGuest();
    void SocketLogin();
    void UpdateAppVersion();
    void SkipVersionUpdate();
    void ShowErrorMessage();
    void RetryAPICall();

private:
    void RefreshTexts();
    std::optional<LangChangeEvent::ListenerId> langListener_;
};
