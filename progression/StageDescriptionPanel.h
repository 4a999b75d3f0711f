#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "engine/UIGraphics.h"
#include "shell/LangChangeEvent.h"
#include "shell/WordKeys.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <optional>
#include <string>
#include <vector>

// The mission briefing shown before a question starts: the mission number, the objective typed
// out letter by letter, and a picture with its text.
class StageDescriptionPanel : public Quorvane::LogableMonoBahaviour {
public:
    static inline const std::vector<std::string> LabelKeys = {WordKeys::Objective, WordKeys::Mission,
                                                              WordKeys::CollectThreeCrystal, WordKeys::ReachFinishPoint,
                                                              WordKeys::JoinNow, WordKeys::Tips};

    float firstTimeShowDelay = 0.2f;
    engine::Ref<engine::Label> numberText;
    engine::Ref<engine::Label> objectiveText;
    engine::Ref<engine::Label> pictureText;
    engine::Ref<engine::GameObject> pictureTextBox;
    engine::Ref<engine::Image> picture;
    std::vector<engine::Ref<engine::Label>> localizedLabels;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

    void SetObjectiveText(const std::string& text);
    // The picture of the language's folder (English unless Chinese) under the writable data
    // folder's "Resources"; a picture found only outside the language folders is taken from
    // there. An empty text hides the text box.
    void SetImageText(const std::string& stageText, const std::string& stageImagePath);
    void ShowTypingText(const std::string& fullText);
    // The picture file a briefing path names, or empty when none is there.
    static std::string PicturePath(const std::string& stageImagePath);
    void OnLangChanged();

private:
    engine::Task TypeText(std::string fullText);
    engine::TaskHandle typing_;
    std::optional<LangChangeEvent::ListenerId> langListener_;
};
