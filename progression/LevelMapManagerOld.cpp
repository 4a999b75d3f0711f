/*
 * Drives a planet chooser with a solo and a shared mode. On Start the planet names are requested
 * over the network, and the answer is turned into one tappable button per name. From then on
 * Update polls the socket's saved member list, refreshes the member slots and works out whether
 * the start button may be pressed. Both ways of playing store their settings in the account or
 * GameDataCtx before loading the same game scene.
 */
#include "progression/LevelMapManagerOld.h"

#include "collab/GameSocket.h"
#include "config/GameDataConstant.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"

#include <nlohmann/json.hpp>

using engine::GameObject;
using engine::Ref;
using engine::Singleton;

void LevelMapManagerOld::Awake() { instance = this; }

void LevelMapManagerOld::OnDestroy() {
    // Clears the shared pointer only while it still points here, so destroying an older object
    // does not wipe a newer one that has already taken its place.
    if (instance == this) instance = nullptr;
}

void LevelMapManagerOld::Start() {
    if (auto* account = Singleton<AccountManager>::Instance())
        if (displayNameText) displayNameText->text = account->DisplayName();
    engine::SetActive(arModeButton, false);
    engine::SetActive(developerPanel, false);
    // Brings the panels and button shades in line with the initial value of collaboration_,
    // whatever the scene was saved with.
    ChangeMode(false);
    GetAllLevels();
}

void LevelMapManagerOld::GetAllLevels() {
    auto* api = Singleton<APICallHandler>::Instance();
    if (!api) return;
    // The answer may come after this object is destroyed; the Ref then tests false and the
    // callbacks do nothing.
    Ref<LevelMapManagerOld> self(this);
    api->GetAllLevels(
        [self](const ServerResponse& response) {
            if (!self) return;
            // With exceptions switched off, malformed text gives a discarded value that is not an
            // array, so it takes the same path as valid JSON of the wrong kind.
            auto list = nlohmann::json::parse(response.serverResponseCode, nullptr, false);
            std::vector<std::string> names;
            if (list.is_array())
                for (const auto& entry : list)
                    if (entry.is_string()) names.push_back(entry.get<std::string>());
            if (!list.is_array()) self->QVLOG_Important("the list of all levels is not a list of names", Log::Category::Network);
            // Runs for a bad answer too, with no names, which removes the buttons of an earlier
            // list. A failed request leaves them standing.
            self->CreateLevelButtons(names);
        },
        [self](const ErrorResponse&) {
            if (self) self->QVLOG_Important("Server error", Log::Category::Network);
        });
}

// Rebuilds the buttons from scratch, so it can be called again with a new list. The old objects
// are destroyed before their references are dropped, since buttons_ is what finds them.
void LevelMapManagerOld::CreateLevelButtons(const std::vector<std::string>& planetNames) {
    for (const auto& button : buttons_)
        if (button) GameObject::Destroy(button->gameObject());
    buttons_.clear();
    GameObject* parent = levelButtonsParent.get();
    GameObject* pattern = levelButtonTemplate.get();
    if (!parent || !pattern) return;
    for (const std::string& name : planetNames) {
        GameObject* made = GameObject::Instantiate(pattern, parent);
        // The pattern is kept inactive, so each copy has to be switched on.
        made->SetActive(true);
        auto* button = made->GetComponent<LevelMapButton>();
        if (!button) continue;
        button->SetPlanet(name);
        if (auto* tap = made->GetComponent<engine::Button>()) {
            Ref<LevelMapButton> planet(button);
            tap->onClick.AddListener([planet] {
                if (planet) planet->SelectPlanet();
            });
        }
        buttons_.emplace_back(button);
    }
}

void LevelMapManagerOld::ChangeMode(bool collaboration) {
    collaboration_ = collaboration;
    engine::SetActive(singleModePanel, !collaboration);
    engine::SetActive(collaborationModePanel, collaboration);
    if (engine::Image* single = singleModeButtonImage.get()) single->color.a = collaboration ? kOtherModeAlpha : 1.0f;
    if (engine::Image* together = collaborationModeButtonImage.get()) together->color.a = collaboration ? 1.0f : kOtherModeAlpha;
}

void LevelMapManagerOld::PlaySingle(int planet) {
    if (auto* account = Singleton<AccountManager>::Instance()) {
        account->SetChosenLevelKey(planet);
        account->SetPlayerNumber(0);
    }
    // Set before the scene is loaded, so that the game scene finds the mode already decided.
    GameDataCtx::isSinglePlayer = true;
    engine::SceneManager::LoadScene("GameScene");
}

void LevelMapManagerOld::EnterRoom(int planet) {
    if (auto* account = Singleton<AccountManager>::Instance()) account->SetChosenLevelKey(planet);
    if (auto* socket = Singleton<GameSocket>::Instance()) socket->EnterRoom();
}

void LevelMapManagerOld::LeaveRoom() {
    if (auto* socket = Singleton<GameSocket>::Instance()) socket->LeaveRoom();
    ShowRoomUsers({});
}

void LevelMapManagerOld::StartGame() {
    // Checks the button's state again, so a call that does not come from a tap is still held to
    // the conditions last worked out in Update.
    if (!startButton || !startButton->interactable) return;
    if (auto* socket = Singleton<GameSocket>::Instance()) socket->StartGame();
    GameDataCtx::isSinglePlayer = false;
    engine::SceneManager::LoadScene("GameScene");
}

void LevelMapManagerOld::OpenARMode() {
    QVLOG_Important("the AR mode is not in this build; \"ARMode\" is not opened", Log::Category::General);
}

void LevelMapManagerOld::OpenDeveloperPanel(bool open) { engine::SetActive(developerPanel, open); }

// Level keys count from 1 and the table from 0, so key 1 reads element 0. A key outside the table
// gives 0, which Update takes as a room that can never start.
int LevelMapManagerOld::RoomSize(int levelKey) {
    const auto& sizes = GameDataConstant::numberOfPlayers;
    if (levelKey < 1 || levelKey > static_cast<int>(sizes.size())) return 0;
    return sizes[static_cast<std::size_t>(levelKey - 1)];
}

void LevelMapManagerOld::Update() {
    auto* socket = Singleton<GameSocket>::Instance();
    auto* account = Singleton<AccountManager>::Instance();
    if (!socket || !account) return;
    const std::vector<UserJSON>& members = socket->GetSavedUserJsonList();
    ShowRoomUsers(members);
    // The own member is found by the socket server's user id, as the room's members are.
    bool host = false;
    // A user id of 0 matches no member, so a player without an id is not taken for the host.
    for (const UserJSON& member : members)
        if (member.id == account->UserId() && account->UserId() != 0) host = member.isHost;
    const int size = RoomSize(account->ChosenLevelKey());
    // The member count must equal the room size exactly: for a size of 3, neither 2 nor 4 members
    // enable the button.
    if (engine::Button* start = startButton.get())
        start->interactable = collaboration_ && host && size > 0 && static_cast<int>(members.size()) == size;
}

// Update calls this all the time, so the members are first joined into one string, such as
// "7:Ann*" for a host, and the labels are touched only when it differs from the last one.
void LevelMapManagerOld::ShowRoomUsers(const std::vector<UserJSON>& members) {
    std::string shown;
    for (const UserJSON& member : members) shown += std::to_string(member.id) + ":" + member.name + (member.isHost ? "*" : "") + "\n";
    if (shown == shownMembers_) return;
    shownMembers_ = shown;
    for (std::size_t i = 0; i < roomUserTexts.size(); ++i) {
        engine::Label* slot = roomUserTexts[i].get();
        if (!slot) continue;
        // Slots beyond the member count are emptied and hidden; members beyond the slot count are
        // not displayed.
        slot->text = i < members.size() ? members[i].name : "";
        slot->gameObject()->SetActive(i < members.size());
    }
}
