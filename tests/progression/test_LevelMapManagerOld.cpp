// The earlier planet chooser: its planets played alone, its two modes, and its room entry —
// joining the socket room, the members listed, the host's start button usable only once the
// room is full, and the collaborative start.
#include "collab/GameSocket.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/AccountManager.h"
#include "progression/LevelMapManagerOld.h"
#include "support/GameState.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;
using Json = GameSocket::Json;

// The chooser is wired by hand and no server is started: what the room would send goes in through
// HandleEvent, and what the chooser sends is read back from sentEvents.
class LevelMapManagerOldTest : public ::testing::Test {
protected:
    LevelMapManagerOld* old = nullptr;
    GameSocket* socket = nullptr;
    AccountManager* account = nullptr;

    void SetUp() override {
        // GameDataCtx and the singletons outlive a single test, so the state is reset both here
        // and in TearDown; a chosen planet or room id left over would otherwise decide the next
        // test.
        testsupport::ResetGameState();
        // Both scenes are registered with empty builders, so the tests can follow a scene change
        // by the active scene's name without building a game.
        engine::SceneManager::RegisterScene("PlanetChooser", [] {});
        engine::SceneManager::RegisterScene("GameScene", [] {});
        engine::SceneManager::LoadScene("PlanetChooser");
        // The scene change is given its frame before the chooser's objects are created.
        engine::Engine::Frame();
        socket = engine::Singleton<GameSocket>::Instance();
        account = engine::Singleton<AccountManager>::Instance();
        // The chooser shows this name, and id 7 is the one that marks a member of the room as the
        // player's own; both have to be there before the chooser starts.
        account->SetDisplayName("Ann");
        account->SetUserId(7);

        GameObject* root = GameObject::Create("LevelMapManagerOld");
        root->SetActive(false);  // wired before it starts, as a scene does
        old = root->AddComponent<LevelMapManagerOld>();
        old->displayNameText = Make("DisplayName", root)->AddComponent<engine::Label>();
        old->levelButtonsParent = Make("Planets", root);
        GameObject* pattern = Make("PlanetButton", root);
        auto* planet = pattern->AddComponent<LevelMapButton>();
        planet->nameText = pattern->AddComponent<engine::Label>();
        pattern->AddComponent<engine::Button>();
        // The pattern stays hidden and is not counted among buttons(): two names give two buttons,
        // not three.
        pattern->SetActive(false);
        old->levelButtonTemplate = pattern;
        old->singleModePanel = Make("SinglePanel", root);
        old->collaborationModePanel = Make("TogetherPanel", root);
        old->singleModeButtonImage = Make("SingleButton", root)->AddComponent<engine::Image>();
        old->collaborationModeButtonImage = Make("TogetherButton", root)->AddComponent<engine::Image>();
        // Four labels are more than the two places of the room used below, so the tests can see
        // that a label without a member is hidden.
        for (int i = 0; i < 4; ++i) old->roomUserTexts.emplace_back(Make("Member" + std::to_string(i), root)->AddComponent<engine::Label>());
        old->startButton = Make("StartButton", root)->AddComponent<engine::Button>();
        old->arModeButton = Make("ARButton", root);
        old->developerPanel = Make("DeveloperPanel", root);
        // Only now is every field set. Activating earlier would let the component start with null
        // pointers.
        root->SetActive(true);
        engine::Engine::Frame();
    }
    void TearDown() override { testsupport::ResetGameState(); }

    static GameObject* Make(const std::string& name, GameObject* parent) { return GameObject::Create(name, parent); }
    // playerNum is 1 for every member made here, so these tests tell members apart by id and by
    // the host flag alone.
    static Json Member(int id, const std::string& name, bool host) {
        return Json{{"id", id}, {"name", name}, {"isHost", host}, {"playerNum", 1}};
    }
    // Hands over a users_in_room event as the socket would, with the payload as the single
    // argument. The total stays 2 however many members are listed, so a list of one stands for a
    // room that is not full. The frame lets the chooser act on the list before a test reads it.
    void Members(std::vector<Json> list) {
        socket->HandleEvent("users_in_room", Json::array({Json{{"total", 2}, {"question_id", 5}, {"userList", list}}}));
        engine::Engine::Frame();
    }
    int SentCount(const std::string& name) const {
        int n = 0;
        for (const auto& e : socket->sentEvents) n += e.name == name;
        return n;
    }
    // Searches from the newest event backwards. If nothing of that name was sent, the result is a
    // JSON null, which equals no array, so the comparison in the test fails cleanly.
    Json LastSent(const std::string& name) const {
        for (auto it = socket->sentEvents.rbegin(); it != socket->sentEvents.rend(); ++it)
            if (it->name == name) return it->arguments;
        return nullptr;
    }
};

TEST_F(LevelMapManagerOldTest, APlanetTappedIsPlayedAlone) {
    EXPECT_EQ(old->displayNameText->text, "Ann");
    EXPECT_FALSE(old->arModeButton->activeSelf()) << "no AR scene in this build: not offered";
    old->CreateLevelButtons({"Mars", "Moon"});
    ASSERT_EQ(old->buttons().size(), 2u);
    EXPECT_EQ(old->buttons()[1]->nameText->text, "Moon");
    // Appending would give 2 + 3 = 5 buttons; 3 shows that the first two are gone.
    old->CreateLevelButtons({"Mars", "Moon", "Vega"});
    ASSERT_EQ(old->buttons().size(), 3u) << "a new list replaces the buttons";

    // A number as a team game would leave it. The 0 expected after the tap then proves that
    // playing alone clears it.
    account->SetPlayerNumber(3);
    // Taps the second button through its own event, which checks that each button carries its own
    // planet: index 1 must give Moon, not the first or the last name.
    old->buttons()[1]->gameObject()->GetComponent<engine::Button>()->onClick.Invoke();
    engine::Engine::Frame();
    EXPECT_EQ(account->ChosenPlanetName(), "Moon");
    EXPECT_EQ(account->PlayerNumber(), 0);
    EXPECT_TRUE(GameDataCtx::isSinglePlayer);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "GameScene");
}

TEST_F(LevelMapManagerOldTest, TheChosenModesPanelIsShownAndItsButtonAtFullOpacity) {
    // Together comes first and alone second, so each panel is seen both shown and hidden, and the
    // loop ends in the single mode that PlaySingle needs below.
    for (bool together : {true, false}) {
        SCOPED_TRACE(together);
        old->ChangeMode(together);
        EXPECT_EQ(old->collaborationModePanel->activeSelf(), together);
        EXPECT_EQ(old->singleModePanel->activeSelf(), !together);
        EXPECT_FLOAT_EQ(old->collaborationModeButtonImage->color.a, together ? 1.0f : 0.58f);
        EXPECT_FLOAT_EQ(old->singleModeButtonImage->color.a, together ? 0.58f : 1.0f);
    }
    // This way in takes a level key instead of a planet's name; the 2 must come out again as the
    // chosen level key.
    old->PlaySingle(2);
    engine::Engine::Frame();
    EXPECT_EQ(account->ChosenLevelKey(), 2);
    EXPECT_TRUE(GameDataCtx::isSinglePlayer);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "GameScene");
}

TEST_F(LevelMapManagerOldTest, TheHostStartsOnlyAFullRoomAndTheGameOpensForTheTeam) {
    // The word "null" is not an empty string, so a check for emptiness alone would let it through
    // and send a join for a room of that name.
    account->SetRoomId("null");
    old->EnterRoom(1);
    EXPECT_EQ(SentCount("join_room"), 0) << "no room to enter";
    account->SetRoomId("room-1");
    old->ChangeMode(true);
    old->EnterRoom(1);
    EXPECT_EQ(account->ChosenLevelKey(), 1);
    EXPECT_EQ(LastSent("join_room"), Json::array({"room-1"}));
    // The steps below rest on this size: with level key 1 one member leaves the room short and two
    // fill it.
    ASSERT_EQ(LevelMapManagerOld::RoomSize(1), 2);

    // Alone in the room, as its host: the room is not full.
    Members({Member(7, "Ann", true)});
    EXPECT_EQ(old->roomUserTexts[0]->text, "Ann");
    EXPECT_FALSE(old->roomUserTexts[1]->gameObject()->activeSelf());
    EXPECT_FALSE(old->startButton->interactable);
    // Called directly, past the disabled button, so StartGame has to refuse by itself.
    old->StartGame();
    EXPECT_EQ(SentCount("start_game"), 0) << "the start button is not usable yet";
    // Full, but another member is the host; then full with this player as host. The own member
    // is found by id: a name inside another's does not make this player the host.
    Members({Member(8, "Anna", true), Member(7, "Ann", false)});
    // The labels follow the order of the list, so the player stands second here.
    EXPECT_EQ(old->roomUserTexts[1]->text, "Ann");
    EXPECT_FALSE(old->startButton->interactable);
    Members({Member(7, "Ann", true), Member(8, "Anna", false)});
    EXPECT_TRUE(old->startButton->interactable);
    // Members and host stay as they are while the mode goes there and back, so the mode alone
    // switches the button. The frame after each change comes before the button is read or used.
    old->ChangeMode(false);
    engine::Engine::Frame();
    EXPECT_FALSE(old->startButton->interactable) << "starting a room belongs to the collaboration mode";
    old->ChangeMode(true);
    engine::Engine::Frame();

    old->StartGame();
    engine::Engine::Frame();
    // The event carries the level key that EnterRoom(1) stored, not the room id that join_room
    // carries.
    EXPECT_EQ(LastSent("start_game"), Json::array({account->ChosenLevelKey()}));
    EXPECT_FALSE(GameDataCtx::isSinglePlayer);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "GameScene");
}

TEST_F(LevelMapManagerOldTest, LeavingTheRoomSendsItAndEmptiesTheList) {
    account->SetRoomId("room-1");
    old->ChangeMode(true);
    // The list is filled first; otherwise the empty list expected below would hold even if
    // LeaveRoom did nothing.
    Members({Member(7, "Ann", true), Member(8, "Ben", false)});
    old->LeaveRoom();
    engine::Engine::Frame();
    EXPECT_EQ(LastSent("leave_room"), Json::array({"room-1"}));
    // The saved list belongs to the socket and the labels to the chooser, so both are looked at:
    // clearing one does not show that the other followed.
    EXPECT_TRUE(socket->GetSavedUserJsonList().empty());
    EXPECT_FALSE(old->roomUserTexts[0]->gameObject()->activeSelf());
    EXPECT_FALSE(old->startButton->interactable);
}

}  // namespace
