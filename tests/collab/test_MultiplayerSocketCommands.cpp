// What the game scene's collaboration layer does when the socket reports ready players, online
// players, a lost connection and the end of the game.
#include "collab/CollaborationPauseMenu.h"
#include "collab/InGamePlayerStatus.h"
#include "collab/MultiplayerManager.h"
#include "collab/UserAndOnlineStatus.h"
#include "config/GameConfig.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "support/GameState.h"

#include "CollabFixture.h"

#include <gtest/gtest.h>

namespace {

using collab_test::Member;
using engine::GameObject;

// Sets up a room of four members and a hand-wired manager before each test. The tests write a list
// straight into the socket's fields, call the matching manager method themselves and then read the
// boxes and menus, so no socket event is needed. GoogleTest makes a new fixture object for each
// test, so boxes starts empty every time.
class MultiplayerSocketCommandsTest : public ::testing::Test {
protected:
    MultiplayerManager* mp = nullptr;
    GameSocket* socket = nullptr;
    std::vector<InGamePlayerStatus*> boxes;

    void SetUp() override {
        testsupport::ResetGameState();
        // Own player 11, two others (12, 13), observer 14.
        socket = collab_test::SaveRoom({{11, "Ann"}, {12, "Ben"}, {13, "Cat", true, false}, {14, "Dan", false, true, true}}, 11);
        GameObject* root = GameObject::Create("MultiplayerManager");
        root->SetActive(false);  // wired before it starts, as the scene does
        mp = root->AddComponent<MultiplayerManager>();
        mp->ownReadyCase = GameObject::Create("OwnReadyCase", root);
        mp->ownReadyCaseImage = mp->ownReadyCase->AddComponent<engine::Image>();
        mp->reconnectingPanel = GameObject::Create("ReconnectingPanel", root);
        mp->reconnectingPanel->SetActive(false);
        // Three boxes for the two others who play, so one box stays spare and a test can check
        // that it is hidden.
        for (int i = 0; i < 3; ++i) {
            GameObject* g = GameObject::Create("OtherPlayer" + std::to_string(i), root);
            auto* box = g->AddComponent<InGamePlayerStatus>();
            box->readyCase = GameObject::Create("ReadyCase", g);
            box->disconnectedImage = GameObject::Create("Disconnected", g);
            boxes.push_back(box);
            mp->otherPlayers.emplace_back(box);
        }
        mp->pauseMenu = MakeMenu("PauseMenu");
        mp->observerMenu = MakeMenu("ObserverMenu");
        // Activated only once every reference above is set. The frame that follows lets the
        // start-up work finish, because the first test reads the filled boxes without calling the
        // manager itself.
        root->SetActive(true);
        engine::Engine::Frame();
    }
    void TearDown() override { testsupport::ResetGameState(); }

    // Builds a closed menu whose overlay is its own object, with a status dot for the own player
    // and a list for the others. The row template sits under the list parent too, yet the tests
    // expect three rows for three other members, so the template must not count as a row.
    CollaborationPauseMenu* MakeMenu(const std::string& name) {
        GameObject* g = GameObject::Create(name);
        g->SetActive(false);
        auto* menu = g->AddComponent<CollaborationPauseMenu>();
        menu->menuOverlay = g;
        menu->userStatusImage = GameObject::Create("UserStatus", g)->AddComponent<engine::Image>();
        menu->userListParent = GameObject::Create("UserList", g);
        GameObject* row = GameObject::Create("UserRowTemplate", menu->userListParent.get());
        auto* status = row->AddComponent<UserAndOnlineStatus>();
        status->onlineStatusImage = GameObject::Create("Dot", row)->AddComponent<engine::Image>();
        row->SetActive(false);
        menu->rowTemplate = row;
        return menu;
    }

    // Compares with the colour the status component itself gives for online, so the tests hold no
    // colour values of their own.
    static bool Green(const engine::Image* image) { return image->color == UserAndOnlineStatus::StatusColor(true); }
};

// The own player 11 and observer 14 are passed over, which leaves 12 for box 0, 13 for box 1 and
// nobody for box 2.
TEST_F(MultiplayerSocketCommandsTest, ThePlayersBoxesTakeTheOthersInListOrderSkippingTheObserver) {
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0]->playerId, 12);
    EXPECT_EQ(boxes[1]->playerId, 13);
    EXPECT_TRUE(boxes[0]->gameObject()->activeSelf());
    EXPECT_TRUE(boxes[1]->gameObject()->activeSelf());
    EXPECT_FALSE(boxes[2]->gameObject()->activeSelf()) << "the observer has no box";
    EXPECT_FALSE(boxes[0]->IsDisconnected());
    EXPECT_TRUE(boxes[1]->IsDisconnected()) << "Cat joined offline";
}

TEST_F(MultiplayerSocketCommandsTest, ReadyMarksFollowTheLastReadyList) {
    struct Case {
        std::vector<int> ready;
        bool own, ben, cat;
    };
    // The order of the cases matters, since they share one manager: the second must clear the
    // marks the first set on the own player and Cat. In the last, 99 is nobody in the room and 14
    // is the observer without a box, so no mark may appear.
    const Case cases[] = {
        {{11, 13}, true, false, true},
        {{12}, false, true, false},
        {{}, false, false, false},  // a list of nobody clears every mark
        {{99, 14}, false, false, false},
    };
    for (const Case& c : cases) {
        socket->userReadyList.playerList = c.ready;
        mp->SetPlayerReadyStatus();
        SCOPED_TRACE(testing::PrintToString(c.ready));
        EXPECT_EQ(mp->ownReadyCase->activeSelf(), c.own);
        EXPECT_EQ(boxes[0]->IsReady(), c.ben);
        EXPECT_EQ(boxes[1]->IsReady(), c.cat);
    }
}

TEST_F(MultiplayerSocketCommandsTest, OnlineMarksFollowTheLastOnlineListInBoxesAndMenus) {
    mp->OpenPauseOverlay(true);
    ASSERT_TRUE(mp->GetIsPauseOverlayOpen());
    // These pointers are kept across the status updates below, which must change the existing rows
    // in place. After the menu is reopened the rows are fetched anew, because they have been
    // rebuilt.
    std::vector<UserAndOnlineStatus*> rows = mp->pauseMenu->Rows();
    ASSERT_EQ(rows.size(), 3u) << "one row per other member, the observer's included";
    EXPECT_EQ(rows[0]->amsId, 12);
    EXPECT_TRUE(rows[0]->IsOnline());
    EXPECT_FALSE(rows[1]->IsOnline());

    // The list replaces the earlier state rather than adding to it: 12 is missing, so Ben goes
    // offline, while 13 and 14 come online. Row 2 is the observer, who has a row here but no box.
    socket->onlinePlayerList.playerList = {13, 14};
    mp->SetPlayerConnectionStatus();
    EXPECT_TRUE(boxes[0]->IsDisconnected());
    EXPECT_FALSE(boxes[1]->IsDisconnected());
    EXPECT_FALSE(rows[0]->IsOnline());
    EXPECT_TRUE(rows[1]->IsOnline());
    EXPECT_TRUE(rows[2]->IsOnline());

    // With only the own id listed, the menu's own dot is green and every other row goes offline.
    socket->onlinePlayerList.playerList = {11};
    mp->SetPlayerConnectionStatus();
    EXPECT_TRUE(Green(mp->pauseMenu->userStatusImage.get()));
    for (UserAndOnlineStatus* row : rows) EXPECT_FALSE(row->IsOnline());

    // Opening the menu again rebuilds its rows from the room instead of adding more.
    mp->OpenPauseOverlay(false);
    mp->OpenPauseOverlay(true);
    EXPECT_EQ(mp->pauseMenu->Rows().size(), 3u);
}

TEST_F(MultiplayerSocketCommandsTest, ALostConnectionShowsReconnectingOnlyWhenNoMenuIsOpen) {
    mp->SelfDisconnected();
    EXPECT_TRUE(mp->IsReconnectingPanelShown());

    // Hidden by hand after the first half, so that the check below shows what the second call does
    // and not what the first one left behind.
    mp->reconnectingPanel->SetActive(false);
    mp->OpenObserverOverlay(true);
    // The dot has to be green beforehand, otherwise finding it not green after the disconnection
    // would prove nothing.
    ASSERT_TRUE(Green(mp->observerMenu->userStatusImage.get()));
    mp->SelfDisconnected();
    EXPECT_FALSE(mp->IsReconnectingPanelShown());
    EXPECT_FALSE(Green(mp->observerMenu->userStatusImage.get()));

    // Back online: the menu's own dot is green again; a reconnecting panel shown meanwhile goes.
    mp->reconnectingPanel->SetActive(true);
    mp->SelfReconnected();
    EXPECT_FALSE(mp->IsReconnectingPanelShown());
    EXPECT_TRUE(Green(mp->observerMenu->userStatusImage.get()));
}

TEST_F(MultiplayerSocketCommandsTest, TheEndOfTheGameLeavesForTheEditionsMenu) {
    std::string loaded;
    // Each callback records its scene's name instead of loading anything. The name is captured by
    // value because the loop variable changes with each pass.
    for (const char* name : {"LevelMap", "LearningCenterLevel"})
        engine::SceneManager::RegisterScene(name, [&loaded, name] { loaded = name; });
    const std::pair<GameConfigEnum::GameMode, const char*> cases[] = {
        {GameConfigEnum::GameMode::ZUDA, "LevelMap"},
        {GameConfigEnum::GameMode::LearningCenter, "LearningCenterLevel"},
    };
    for (const auto& [mode, scene] : cases) {
        GameConfig::SetGameMode(mode);
        // Emptied so that a case in which no scene loads cannot pass on the name left by the case
        // before.
        loaded.clear();
        // The scene load takes the manager with it, so each case leaves from a new one.
        GameObject::Create("MultiplayerManager")->AddComponent<MultiplayerManager>()->EndGame();
        // The loaded name is checked only after a frame has run, which leaves room for a load that
        // does not happen inside EndGame itself.
        engine::Engine::Frame();
        EXPECT_EQ(loaded, scene);
    }
}

}  // namespace
