#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "engine/UISelectable.h"
#include "progression/LevelMapButton.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <string>
#include <vector>

struct UserJSON;

// The earlier planet chooser, kept beside the level list: the planets of the level editor's
// list as buttons, and two modes. Alone, a planet is played at once. Together, the player
// enters the socket room for a planet; the room's members are listed, and the host's start
// button becomes usable once the room holds as many players as the planet's room takes.
class LevelMapManagerOld : public Quorvane::LogableMonoBahaviour {
public:
    static inline LevelMapManagerOld* instance = nullptr;
    static constexpr float kOtherModeAlpha = 0.58f;  // the mode not chosen

    engine::Ref<engine::Label> displayNameText;
    engine::Ref<engine::GameObject> levelButtonsParent;
    engine::Ref<engine::GameObject> levelButtonTemplate;  // inactive, with a LevelMapButton
    engine::Ref<engine::GameObject> singleModePanel;
    engine::Ref<engine::GameObject> collaborationModePanel;
    engine::Ref<engine::Image> singleModeButtonImage;
    engine::Ref<engine::Image> collaborationModeButtonImage;
    std::vector<engine::Ref<engine::Label>> roomUserTexts;  // one per member slot of the room
    engine::Ref<engine::Button> startButton;
    engine::Ref<engine::GameObject> arModeButton;  // the AR scene is not in this build: hidden
    engine::Ref<engine::GameObject> developerPanel;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    void GetAllLevels();
    void CreateLevelButtons(const std::vector<std::string>& planetNames);
    void ChangeMode(bool collaboration);
    void PlaySingle(int planet);
    void EnterRoom(int planet);
    void LeaveRoom();
    void StartGame();
    void OpenARMode();
    void OpenDeveloperPanel(bool open);

    // Players a planet's room takes (`GameDataConstant::numberOfPlayers` by level key).
    static int RoomSize(int levelKey);
    bool IsCollaborationMode() const { return collaboration_; }
    const std::vector<engine::Ref<LevelMapButton>>& buttons() const { return buttons_; }

private:
    void ShowRoomUsers(const std::vector<UserJSON>& members);
    std::vector<engine::Ref<LevelMapButton>> buttons_;
    bool collaboration_ = false;
    std::string shownMembers_;  // what the member slots show, to redraw only on a change
};
