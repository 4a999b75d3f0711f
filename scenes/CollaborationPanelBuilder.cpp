/*
 * Adds the objects of collaborative play to a game scene that is already built, and hands them to
 * MultiplayerManager through its fields. AddTo goes through the screen section by section, and the
 * local helpers each make one kind of piece, registering word-keyed texts with the scene. Some
 * pieces are new, others are looked up by scene field or child name, so the scene's own buttons,
 * result panels and bases must exist before AddTo runs. The waiting, reconnecting and menu panels
 * start inactive, and their buttons reach the manager through a Ref.
 */
#include "scenes/CollaborationPanelBuilder.h"

#include "collab/CollaborationPauseMenu.h"
#include "collab/InGamePlayerStatus.h"
#include "collab/MultiplayerManager.h"
#include "collab/UserAndOnlineStatus.h"
#include "core/BaseCrystalAndWater.h"
#include "core/StageMapManager.h"
#include "editor/CommandManager.h"
#include "engine/GameObject.h"
#include "model/GameDataCtx.h"
#include "engine/UICanvas.h"
#include "engine/UIGraphics.h"
#include "engine/UILayout.h"
#include "engine/UISelectable.h"
#include "progression/StageResult.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/SceneParts.h"
#include "shell/WordKeys.h"

#include <functional>
#include <tuple>
#include <string>

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

using sceneparts::AddImage;
using sceneparts::AddLabel;
using sceneparts::Fill;

namespace {

// Both anchors are the same point, so sizeDelta is the object's actual size and position is the
// offset of its pivot from that point. With anchor and pivot both at {0, 1}, for example, {20,
// -170} puts the top left corner 20 right of and 170 below the parent's.
GameObject* At(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 position = {0, 0},
               Vector2 pivot = {0.5f, 0.5f}) {
    GameObject* g = GameObject::Create(name, parent);
    g->rect.anchorMin = g->rect.anchorMax = anchor;
    g->rect.pivot = pivot;
    g->rect.sizeDelta = size;
    g->rect.anchoredPosition = position;
    return g;
}

// The text is created with the key as its content and registered with the scene under that same
// key. scene.AddLabel is the scene's registration, while the bare AddLabel is the sceneparts
// helper that makes the label.
GameObject* Button(GameScene& scene, const std::string& name, const std::string& sprite, GameObject* parent,
                   Vector2 anchor, Vector2 size, Vector2 position, const std::string& key, std::function<void()> action) {
    GameObject* g = At(name, parent, anchor, size, position);
    AddImage(g, sprite);
    g->AddComponent<engine::Button>()->onClick.AddListener(std::move(action));
    scene.AddLabel(key, AddLabel(Fill("Text", g), key, 34));
    return g;
}

// Has no parent and carries its own canvas, so its place over the rest depends on sortingOrder and
// not on the in-game canvas. The dim is made first and therefore lies behind whatever the caller
// adds.
GameObject* Overlay(const std::string& name, int sortingOrder) {
    GameObject* g = GameObject::Create(name);
    g->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
    GameObject* dim = Fill("Dim", g);
    AddImage(dim, "Collab/Dim");
    return g;
}

// A player's ready mark: a badge with the word "READY".
GameObject* ReadyMark(GameScene& scene, GameObject* parent, Vector2 anchor, Vector2 position) {
    GameObject* mark = At("ReadyMark", parent, anchor, {130, 46}, position);
    AddImage(mark, "Collab/ReadyBadge", false);
    scene.AddLabel(WordKeys::Ready, AddLabel(Fill("Text", mark), WordKeys::Ready, 26));
    mark->SetActive(false);
    return mark;
}

// Builds the bar of one other player and fills in the references InGamePlayerStatus works with.
// Across its 400 units the frame takes 6 to 94, the name 100 to 300 and the offline badge 332 to
// 388; the ready mark sits lower, from 100 to 230. The bar, its mark and its badge all start
// hidden.
InGamePlayerStatus* PlayerBox(GameScene& scene, GameObject* parent, int index) {
    // The step of 110 is the bar's height of 100 plus a gap of 10, the same spacing the list's
    // layout uses.
    GameObject* g = At("OtherPlayer" + std::to_string(index + 1), parent, {0, 1}, {400, 100},
                       {0, -110.0f * static_cast<float>(index)}, {0, 1});
    AddImage(g, "Collab/PlayerBarTab", false);
    auto* box = g->AddComponent<InGamePlayerStatus>();
    GameObject* frame = At("ReadyCase", g, {0, 0.5f}, {88, 88}, {50, 0});
    // The first frame and avatar sprites only give the images something to start with; the full
    // sets are handed to the manager in AddTo.
    box->readyCaseImage = AddImage(frame, CollaborationPanelBuilder::kReadyCaseSprites[0], false);
    box->avatarImage = AddImage(Fill("Avatar", frame, {14, 14}), CollaborationPanelBuilder::kAvatarSprites[0], false);
    engine::Label* name = AddLabel(At("PlayerName", g, {0, 0.5f}, {200, 60}, {200, 10}), "", 30);
    name->alignment = engine::TextAnchor::MiddleLeft;
    box->playerName = name;
    box->readyCase = ReadyMark(scene, g, {0, 0.5f}, {165, -28});
    GameObject* offline = At("DisconnectedImage", g, {1, 0.5f}, {56, 56}, {-40, 0});
    AddImage(offline, "Collab/OfflineBadge", false);
    offline->SetActive(false);
    box->disconnectedImage = offline;
    g->SetActive(false);
    return box;
}

// The pause menu, or the observer's: its title, the team, the own spaceman and a row per other member.
CollaborationPauseMenu* Menu(GameScene& scene, const std::string& name, const std::string& titleKey,
                             const Ref<MultiplayerManager>& mp) {
    // Order 35 is one above the reconnecting panel's 34, so an open menu lies over that message.
    GameObject* root = Overlay(name, 35);
    auto* menu = root->AddComponent<CollaborationPauseMenu>();
    menu->menuOverlay = root;
    GameObject* frame = At("Frame", root, {0.5f, 0.5f}, {1040, 820});
    AddImage(frame, "Collab/TeamPanel", false);
    scene.AddLabel(titleKey, AddLabel(At("Title", frame, {0.5f, 1}, {900, 80}, {0, -60}), titleKey, 52));
    menu->teamNumberText = AddLabel(At("TeamNumberText", frame, {0.5f, 1}, {600, 60}, {0, -130}), "", 38);

    GameObject* own = At("OwnUser", frame, {0, 0.5f}, {360, 420}, {220, 10});
    // Without a colour (an observer's) the spaceman stands in a plain frame.
    menu->userSpacemanCaseImage =
        AddImage(At("SpacemanCase", own, {0.5f, 1}, {220, 220}, {0, -120}), "Collab/PlayerFrame", false);
    menu->userSpacemanImage =
        AddImage(Fill("Spaceman", menu->userSpacemanCaseImage->gameObject(), {36, 36}), "Collab/AvatarBoy", false);
    menu->userStatusImage = AddImage(At("UserStatus", own, {0.5f, 0}, {44, 44}, {-130, 110}), "Collab/StatusDot", false);
    // Gives the dot a definite state before any status has been set.
    menu->userStatusImage->color = UserAndOnlineStatus::StatusColor(false);
    engine::Label* ownName = AddLabel(At("UserName", own, {0.5f, 0}, {250, 60}, {30, 110}), "", 34);
    menu->userNameText = ownName;

    // The list spans x from 470 to 990 in the 1040 wide frame, and the own player's block from 40
    // to 400, so the two columns stay apart. Four rows of 96 with gaps of 12 need 420 of the 440
    // height.
    GameObject* list = At("UserList", frame, {1, 0.5f}, {520, 440}, {-310, 20});
    menu->userListParent = list;
    GameObject* row = At("UserRowTemplate", list, {0.5f, 1}, {500, 96}, {0, 0}, {0.5f, 1});
    AddImage(row, "Collab/UserRowPanel", false);
    auto* status = row->AddComponent<UserAndOnlineStatus>();
    status->onlineStatusImage = AddImage(At("OnlineStatus", row, {0, 0.5f}, {40, 40}, {45, 0}), "Collab/StatusDot", false);
    engine::Label* rowName = AddLabel(At("UserName", row, {0, 0.5f}, {380, 60}, {270, 0}), "", 32);
    rowName->alignment = engine::TextAnchor::MiddleLeft;
    status->usernameText = rowName;
    // The template lives inside the list it serves, so it has to stay inactive or it would show up
    // as an empty row.
    row->SetActive(false);
    menu->rowTemplate = row;
    // Same sprites in the same order as the manager's readyColor, so one colour index fits both
    // lists.
    for (const char* sprite : CollaborationPanelBuilder::kReadyCaseSprites) menu->frameColors.emplace_back(sprite);
    menu->femaleObserverSprite = "Collab/AvatarGirlObserver";

    // The capture copies the Ref, so the listener does not depend on the parameter once Menu has
    // returned; an empty Ref makes the tap do nothing.
    Button(scene, "EndGameButton", "Collab/LeaveButton", frame, {0.5f, 0}, {320, 100}, {0, 70}, WordKeys::Leave, [mp] {
        if (mp) mp->EndGameButton();
    });
    root->SetActive(false);
    return menu;
}

// Children stack from the top as they are made or moved in.
void Stack(GameObject* list, float spacing, engine::TextAnchor alignment) {
    auto* layout = list->AddComponent<engine::VerticalLayoutGroup>();
    layout->spacing = spacing;
    layout->childAlignment = alignment;
}

}  // namespace

void CollaborationPanelBuilder::AddTo(GameScene& scene) {
    MultiplayerManager* mp = scene.multiplayer;
    StageMapManager* map = scene.stageMap;
    // These three are required, and without any one of them nothing is added. Later lookups are
    // optional and leave just their own field unset.
    if (!mp || !map || !scene.inGameCanvas) return;
    Ref<MultiplayerManager> mpRef(mp);
    GameObject* root = scene.inGameCanvas;

    // ---- the players: own avatar and mark on the profile header, the others' boxes below it ----
    if (map->genderImage) {
        // The own frame is placed in the header that already holds the gender image, so that
        // image's parent decides where it appears.
        GameObject* header = map->genderImage->gameObject()->parent();
        GameObject* frame = At("OwnReadyCaseFrame", header, {0, 0.5f}, {120, 120}, {70, 0});
        mp->ownReadyCaseImage = AddImage(frame, kReadyCaseSprites[0], false);
        mp->ownPlayerAvatar = AddImage(Fill("OwnAvatar", frame, {16, 16}), kAvatarSprites[0], false);
        // The frame is built in single-player too, but hidden there, so the manager's image
        // references are filled in either mode.
        frame->SetActive(!GameDataCtx::isSinglePlayer);
        mp->ownReadyCase = ReadyMark(scene, header, {1, 0}, {-80, 10});
        mp->usernameText = map->userNameText;
    }
    // At the bottom left, over the camera slider and below the palette.
    GameObject* others = At("OtherPlayers", root, {0, 0}, {400, 330}, {20, 130}, {0, 0});
    // Three bars of 100 with two gaps of 10 take 320 of the list's 330 height. LowerLeft keeps a
    // shorter list at the bottom.
    Stack(others, 10, engine::TextAnchor::LowerLeft);
    mp->othersPlayersParent = others;
    mp->userPanel = others;
    for (int i = 0; i < kOtherPlayerBoxes; ++i) mp->otherPlayers.emplace_back(PlayerBox(scene, others, i));
    // The sprite names are copied into the manager in array order, so an index into readyColor or
    // playerColor matches the one into the builder's arrays.
    for (const char* sprite : kReadyCaseSprites) mp->readyColor.emplace_back(sprite);
    for (const char* sprite : kAvatarSprites) mp->playerColor.emplace_back(sprite);

    // ---- the send button, and the panel that waits for the others ----
    if (GameObject* send = scene.runButtonCollab)
        send->GetComponent<engine::Button>()->onClick.AddListener([mpRef] {
            if (mpRef) mpRef->SendToServer();
        });
    // Over the palette, which has nothing to offer while the sent program waits.
    GameObject* waitingCanvas = GameObject::Create("WaitingForOthersPanel");
    waitingCanvas->AddComponent<engine::Canvas>()->sortingOrder = 2;
    GameObject* waiting = At("WaitingPanel", waitingCanvas, {0, 1}, {640, 560}, {20, -170}, {0, 1});
    AddImage(waiting, "Collab/WaitingPanel");
    scene.AddLabel(WordKeys::WaitingForTeammates,
                   AddLabel(At("WaitingText", waiting, {0.5f, 1}, {700, 70}, {0, -50}), WordKeys::WaitingForTeammates, 40));
    // The list has the size of the one on the main screen, so the same bars fit when moved here.
    // It ends 430 below the panel's top, and the cancel button begins at 440.
    GameObject* waitingList = At("OtherPlayersWaiting", waiting, {0.5f, 1}, {400, 330}, {0, -100}, {0.5f, 1});
    Stack(waitingList, 10, engine::TextAnchor::UpperCenter);
    mp->otherPlayersWaitingParent = waitingList;
    Button(scene, "CancelCommandsButton", "Collab/StopWaitingButton", waiting, {0.5f, 0}, {360, 100}, {0, 70}, WordKeys::ArrangeMyMoves, [mpRef] {
        if (mpRef) mpRef->CancelCommands();
    });
    waitingCanvas->SetActive(false);
    mp->waitingForOthersPanel = waitingCanvas;

    // ---- reconnecting ----
    GameObject* reconnecting = Overlay("ReconnectingPanel", 34);
    GameObject* box = At("MessageBox", reconnecting, {0.5f, 0.5f}, {760, 300});
    AddImage(box, "Collab/MessagePanel", false);
    scene.AddLabel(WordKeys::Reconnecting, AddLabel(Fill("Text", box, {40, 40}), WordKeys::Reconnecting, 44));
    reconnecting->SetActive(false);
    mp->reconnectingPanel = reconnecting;

    // ---- the pause and observer menus ----
    mp->pauseMenu = Menu(scene, "CollaborationPauseMenu", WordKeys::Paused, mpRef);
    mp->observerMenu = Menu(scene, "ObserverMenu", WordKeys::Observing, mpRef);
    // Done here and not in Menu, as both lists get the same spacing; the inactive row template is
    // already in them.
    for (CollaborationPauseMenu* menu : {mp->pauseMenu.get(), mp->observerMenu.get()}) Stack(menu->userListParent.get(), 12, engine::TextAnchor::UpperCenter);

    // ---- what collaborative play hides ----
    if (GameObject* top = scene.pauseButton ? scene.pauseButton->parent() : nullptr)
        if (engine::Transform* compass = top->transform.Find("Compass")) mp->compass = compass->gameObject();
    mp->topButtons = scene.pauseButton ? scene.pauseButton->parent() : nullptr;
    mp->pauseButton = scene.pauseButton;
    if (engine::Transform* reset = root->transform.Find("ResetButton")) mp->resetButton = reset->gameObject();
    mp->fastForwardButtonx1 = scene.fastForwardX1;
    mp->fastForwardButtonx2 = scene.fastForwardX2;

    // ---- the main panel's look (its size stays the editing layout's) ----
    if (CommandManager* cm = scene.commandManager; cm && cm->mainPanelView)
        if (engine::Transform* viewport = cm->mainPanelView->transform.Find("MainViewport"))
            mp->mainPanel = viewport->gameObject()->GetComponent<engine::Image>();
    mp->collaborationPanel = "Commands/CollaborationPanelBackground";

    // ---- the result panel: the team and its players ----
    StageResult* result = scene.stageResult;
    // The panel at index 1 is the one extended, hence the size test before the element is read.
    if (result && result->resultPanels.size() > 1 && result->resultPanels[1]) {
        GameObject* panel = result->resultPanels[1].get();
        mp->collaborationTeamNumber = AddLabel(At("CollaborationTeamNumber", panel, {0.5f, 0.5f}, {600, 56}, {0, -25}), "", 40);
        for (int i = 0; i < 4; ++i) {
            // Badge centres fall at -390, -130, 130 and 390, symmetrical about the middle; at 240
            // wide they leave gaps of 20. The loop indexes kReadyCaseSprites up to 3, so that
            // array needs at least four entries.
            GameObject* badge = At("ResultPlayer" + std::to_string(i + 1), panel, {0.5f, 0.5f}, {240, 64},
                                   {-390.0f + 260.0f * static_cast<float>(i), -95});
            AddImage(badge, kReadyCaseSprites[i], false);
            mp->resultPlayerNames.emplace_back(AddLabel(Fill("Name", badge, {16, 8}), "", 30));
            badge->SetActive(false);
        }
        // The teacher's next question, and the way back to the menu once the list is over.
        for (auto [name, sprite, key] : {std::tuple{"TeacherNextQuestionButton", "Collab/NextButton", WordKeys::Next},
                                          std::tuple{"CollaborationEndButton", "Collab/LeaveButton", WordKeys::Leave}}) {
            engine::Transform* button = panel->transform.Find(name);
            if (!button) continue;
            if (auto* image = button->gameObject()->GetComponent<engine::Image>()) image->sprite = sprite;
            scene.AddLabel(key, AddLabel(Fill("Text", button->gameObject()), key, 36));
        }
    }

    // ---- the planet bases, which the room's size moves ----
    // (Single-player play keeps them where the world holds them.)
    if (!GameDataCtx::isSinglePlayer) {
        // A common parent lets both bases be moved as one. It is created even if a base is
        // missing, while in single-player allBaseObjects is left untouched.
        GameObject* bases = GameObject::Create("AllBaseObjects", scene.world);
        for (BaseCrystalAndWater* base : {map->levelOneBase.get(), map->levelTwoBase.get()})
            if (base) base->gameObject()->transform.SetParent(&bases->transform, true);
        mp->allBaseObjects = bases;
    }
    mp->levelOneBase = map->levelOneBase;
    mp->levelTwoBase = map->levelTwoBase;
    // The crystal is a child of its base, so it is looked up only when the base exists, and the
    // lookup works whether or not the base was moved under the common parent.
    if (map->levelOneBase)
        if (engine::Transform* crystal = map->levelOneBase->gameObject()->transform.Find("BaseCrystal"))
            mp->levelOneCrystal = crystal->gameObject();
    if (map->levelTwoBase)
        if (engine::Transform* crystal = map->levelTwoBase->gameObject()->transform.Find("BaseCrystal"))
            mp->levelTwoCrystal = crystal->gameObject();
    // The two positions differ only in z, 4.5 against 3.5.
    mp->twoPlayerbasePosition = {3.5f, -1.0f, 4.5f};
    mp->fourPlayerbasePosition = {3.5f, -1.0f, 3.5f};
}
