// An invitation reaching the map screens: the panels of "LevelMap" and "StageMap" show what the
// collaboration socket hands them, and their buttons lead on (the socket has no server here:
// its events are handed to it as the connection would).

#include "SelectionFixture.h"

#include "collab/GameSocket.h"
#include "collab/PlayerInfo.h"
#include "collab/TeacherInvitation.h"
#include "scenes/LevelMapSceneBuilder.h"
#include "scenes/StageMapSceneBuilder.h"

namespace selection_test {
namespace {

using Json = nlohmann::ordered_json;

class MapInvitationTest : public SelectionTest {
protected:
    // Only the status can be chosen. The single mission is deliberate: the panel has more than one
    // line for missions, and the second must come out empty.
    static Json Invitation(const std::string& status) {
        return Json{{"groupId", "g-3"},
                    {"teacherDisplayName", "Mr Oak"},
                    {"questionDetails", {{"mapName", "Moon"}, {"levelName", "Craters"}, {"totalPlayer", "2"}}},
                    {"mission", {"Reach the flag together"}},
                    {"status", status}};
    }
};

TEST_F(MapInvitationTest, BothMapScreensShowTheInvitationAndTheWaitingRoom) {
    // Both screens go through the same steps, since each holds a TeacherInvitation of its own that
    // has to be wired alike.
    for (const char* scene : {"LevelMap", "StageMap"}) {
        SCOPED_TRACE(scene);
        account->SetChosenLevelKey(1);
        account->SetChosenLevelId(kOneChapterLevel);
        ASSERT_TRUE(Load(scene));
        engine::Engine::Frame();  // the screen starts
        // Each scene builder keeps the scene it built last; after this line the test no longer
        // depends on which of the two it is.
        TeacherInvitation* panels = std::string(scene) == "LevelMap" ? LevelMapSceneBuilder::Last().invitation
                                                                     : StageMapSceneBuilder::Last().invitation;
        ASSERT_NE(panels, nullptr);
        // Looks at the whole chain of parents, because a panel that is active itself is still not
        // seen under an inactive one.
        EXPECT_FALSE(panels->invitePanel->activeInHierarchy());
        auto* socket = engine::Singleton<GameSocket>::Instance();
        socket->HandleEvent("ask_for_join_room", Json::array({Invitation("WAITING")}));
        EXPECT_TRUE(panels->invitePanel->activeInHierarchy());
        EXPECT_TRUE(panels->overlay->activeInHierarchy());
        EXPECT_EQ(panels->teacherName->text, "Mr Oak");
        EXPECT_EQ(panels->missionTexts[0]->text, "Reach the flag together");
        EXPECT_EQ(panels->missionTexts[1]->text, "");
        EXPECT_FALSE(engine::GameObject::Find("AcceptButton")->GetComponentInChildren<engine::Label>()->text.empty())
            << "the button's word is localized";

        // Accepting swaps the invitation for the waiting room and asks to join the group named in
        // it: the g-3 below is the invitation's groupId.
        Tap(engine::GameObject::Find("AcceptButton"));
        EXPECT_FALSE(panels->invitePanel->activeInHierarchy());
        EXPECT_TRUE(panels->waitingRoom->activeInHierarchy());
        ASSERT_FALSE(socket->sentEvents.empty());
        EXPECT_EQ(socket->sentEvents.back().name, "join_room");
        EXPECT_EQ(socket->sentEvents.back().arguments, Json::array({"g-3"}));

        // The id has to be known before the list arrives: by it the player's own entry is found,
        // and that entry's playerNum becomes the account's player number.
        account->SetUserId(21);
        socket->HandleEvent("users_in_room",
                            Json::array({Json{{"total", 2},
                                              {"question_id", 7},
                                              {"userList", {{{"id", 21}, {"name", "Mia"}, {"isHost", true}, {"playerNum", 1}}}}}}));
        std::vector<PlayerInfo*> cards;
        for (const auto& card : panels->playersList->children()) cards.push_back(card->GetComponent<PlayerInfo>());
        // The list has four cards, but the total of 2 decides how many are shown. Card 0 has Mia,
        // card 1 is shown though nobody has taken it, and card 2 is hidden.
        ASSERT_EQ(cards.size(), 4u);
        EXPECT_EQ(cards[0]->playerName->text, "Mia");
        EXPECT_TRUE(cards[1]->gameObject()->activeSelf()) << "a place for the second player";
        EXPECT_FALSE(cards[2]->gameObject()->activeSelf());
        EXPECT_TRUE(panels->waitingText->activeInHierarchy()) << "one of two has come";
        EXPECT_EQ(account->PlayerNumber(), 1);
    }
}

}  // namespace
}  // namespace selection_test
