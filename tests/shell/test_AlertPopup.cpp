// Alert popups and their panel frame, built from the shipped templates and pressed as a finger would.

#include "ShellFixture.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/UISelectable.h"
#include "scenes/ShellTemplates.h"
#include "shell/AlertPopupFactory.h"
#include "shell/LCGeneralAlertPopupViewController.h"
#include "shell/LCGeneralPanel.h"

using namespace Quorvane::UI::AlertPopup;
using Quorvane::UI::StandardUI::LCGeneralPanel;
using Quorvane::UI::StandardUI::StandardPanelBase;
using Style = Quorvane::UI::StandardUI::StandardUIEnum::StandardButtonStyle;
using engine::GameObject;

namespace {

// The learning-centre popup with its sound hooks recorded.
class RecordingPopup : public LCGeneralAlertPopupViewController {
public:
    // Set this before any click: both hooks dereference it unchecked.
    std::vector<std::string>* calls = nullptr;
    void PlayConfirmSFX() override { calls->push_back("confirm sound"); }
    void PlayCancelSFX() override { calls->push_back("cancel sound"); }
};

// Creates the language manager and registers the shipped templates before each case. The sound
// hooks and the button actions append to the same list, so one comparison proves their order as
// well as their number.
class AlertPopupTest : public ShellTest {
protected:
    std::vector<std::string> calls;

    void SetUp() override {
        ShellTest::SetUp();
        Manager();
        ShellTemplates::RegisterAll();
    }

    // The default template's layout with a recording controller in place of the plain one.
    GameObject* RecordingTemplate() {
        // The copy keeps the shipped layout. Both controllers exist on it for a moment, so that
        // every reference can be handed from the plain one to the recording one.
        GameObject* copy = GameObject::Instantiate(ShellTemplates::AlertPopupTemplate());
        auto* plain = copy->GetComponent<LCGeneralAlertPopupViewController>();
        auto* popup = copy->AddComponent<RecordingPopup>();
        popup->calls = &calls;
        popup->panelBaseTransform = plain->panelBaseTransform;
        popup->standardPanelTemplate = plain->standardPanelTemplate;
        popup->wholeContentObject = plain->wholeContentObject;
        popup->contentText = plain->contentText;
        popup->buttonsContainerTransform = plain->buttonsContainerTransform;
        popup->generalButtonObjectTemplate = plain->generalButtonObjectTemplate;
        // Only after the last field has been read from it, since the pointer must not be used once
        // the next frame has run.
        GameObject::Destroy(plain);
        // The factory receives this object as its original, so it is kept inactive and only the
        // popup made from it is on screen.
        copy->SetActive(false);
        engine::Engine::Frame();  // the plain controller goes
        return copy;
    }

    // Returns the children in sibling order, which the tests compare with the order of the button
    // list. The pointers are raw and hold only while the popup lives.
    static std::vector<GameObject*> Buttons(AlertPopupViewControllerBase& popup) {
        std::vector<GameObject*> out;
        for (auto& child : popup.buttonsContainerTransform->children()) out.push_back(child.get());
        return out;
    }
    // Expects a label somewhere under the button; there is no null check.
    static std::string LabelOf(GameObject* button) { return button->GetComponentInChildren<engine::Label>()->text; }
};

// The first text is the title key and the third argument the message key. With an empty title the
// frame is still built, but its title object is switched off.
TEST_F(AlertPopupTest, NoTitleAndTwoButtonsInListOrderWithTheirWords) {
    AlertPopupDetails details("", {}, "OTHER_DEVICE_LOGGED_IN", {},
                              {AlertPopupButtonDetails("CANCEL", Style::General_LC, false, true),
                               AlertPopupButtonDetails("CONFIRM", Style::GeneralRed_RYX, true, true)});
    AlertPopupViewControllerBase* popup = AlertPopupFactory::CreateAlertPopupInstance(details);
    ASSERT_NE(popup, nullptr);
    StandardPanelBase* frame = popup->standardPanelInstance.get();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isTitleShown);
    EXPECT_FALSE(frame->titleText->gameObject()->activeSelf());
    EXPECT_EQ(frame->gameObject()->parent(), popup->panelBaseTransform.get());
    // The content is not left where the template had it: it ends up inside the frame's own
    // container, so it moves and hides with the frame.
    EXPECT_EQ(popup->wholeContentObject->parent(), frame->GetContentContainerTransform());
    EXPECT_TRUE(popup->wholeContentObject->activeInHierarchy());
    EXPECT_EQ(popup->contentText->text, Manager()->GetWord("OTHER_DEVICE_LOGGED_IN"));
    auto buttons = Buttons(*popup);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(LabelOf(buttons[0]), "Cancel");
    EXPECT_EQ(LabelOf(buttons[1]), "OK");  // every style looks the same in the learning-centre popup
    EXPECT_TRUE(buttons[0]->activeInHierarchy() && buttons[1]->activeInHierarchy());
}

// Covers the reverse of the case above: a title with a parameter and no message. "Login" fills the
// placeholder in the title, and the empty message key switches the text object off instead of
// leaving a blank label.
TEST_F(AlertPopupTest, TitleAndMessageParametersAndAMissingMessage) {
    AlertPopupDetails details("SCENE_NOT_BUILT_YET", {"Login"}, "", {}, {});
    AlertPopupViewControllerBase* popup = AlertPopupFactory::CreateAlertPopupInstance(details);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->standardPanelInstance->titleText->text, "The next screen, \"Login\", is not built yet.");
    EXPECT_FALSE(popup->contentText->gameObject()->activeSelf());
    EXPECT_TRUE(Buttons(*popup).empty());  // no buttons: it stays until a caller hides it
    engine::Engine::RunFrames(3);
    // A Ref turns false once its object is destroyed, so it can still be tested after HidePanel,
    // when the raw popup pointer no longer may be used.
    engine::Ref<GameObject> object(popup->gameObject());
    EXPECT_TRUE(object && object->activeSelf());

    // The frame's title follows a language change; its listener goes with the popup.
    size_t listeners = LanguageManager::onLangChangeEvent.Count();
    // The title is translated again with the same parameter, so the frame has to keep "Login" and
    // not just the finished text.
    Manager()->SetLang(LangType::Spanish);
    EXPECT_EQ(popup->standardPanelInstance->titleText->text, "La siguiente pantalla, \"Login\", aún no está construida.");
    popup->HidePanel();
    engine::Engine::Frame();
    EXPECT_FALSE(object);
    EXPECT_EQ(LanguageManager::onLangChangeEvent.Count(), listeners - 1);
}

// In AlertPopupButtonDetails the first flag picks the sound, true for confirm and false for
// cancel, and the second says whether a click hides the popup. CONFIRM has true and false, so it
// plays the confirm sound and stays; TRY_AGAIN has false and true, so it plays the cancel sound
// and closes.
TEST_F(AlertPopupTest, AClickRunsTheSoundHookTheActionThenHidesAndDestroys) {
    GameObject* original = RecordingTemplate();
    AlertPopupDetails details("", {}, "SERVER_CONNECTION_FAILED", {},
                              {AlertPopupButtonDetails("TRY_AGAIN", Style::General_LC, false, true,
                                                       [this] { calls.push_back("action"); }),
                               AlertPopupButtonDetails("CONFIRM", Style::General_LC, true, false,
                                                       [this] { calls.push_back("stay"); })});
    // Taken as a baseline because the counter is compared by difference: closing one popup must
    // add exactly one unload request.
    int unloads = engine::Resources::unloadRequests();
    AlertPopupViewControllerBase* popup = AlertPopupFactory::CreateAlertPopupInstance(details, original);
    ASSERT_NE(popup, nullptr);
    engine::Ref<GameObject> object(popup->gameObject());
    engine::Engine::Frame();
    auto buttons = Buttons(*popup);
    ASSERT_EQ(buttons.size(), 2u);

    engine::Input::Click(buttons[1]);  // does not hide: the caller decides
    engine::Engine::Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"confirm sound", "stay"}));
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->activeSelf());

    // Drops the entries of the first click, so that the next comparison sees the second click
    // alone.
    calls.clear();
    engine::Input::Click(buttons[0]);
    engine::Engine::Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"cancel sound", "action"}));
    EXPECT_FALSE(object);  // hidden, then destroyed with its frame
    EXPECT_EQ(engine::Resources::unloadRequests(), unloads + 1);
}

// A second or third initialisation must change neither the title nor the listeners. The test
// proves it by giving each listener its own weight in one counter.
TEST_F(AlertPopupTest, TheFrameIsInitialisedOnceAndTellsItsListenersAfterHiding) {
    GameObject* made = GameObject::Instantiate(ShellTemplates::PanelFrameTemplate());
    auto* frame = made->GetComponent<LCGeneralPanel>();
    int told = 0;
    // This listener adds 1, the ignored one would add 100 and the one added later adds 10. The
    // first Hide therefore gives 1 + 10 = 11. After the removal the second Hide adds only 1,
    // giving 12; a total above 100 would mean that the repeated initialisation had been accepted.
    frame->InitPanel_LocalizedTitle("TNC_TITLE", {}, {}, [&told] { ++told; });
    frame->InitPanel_LocalizedTitle("QUIT", {}, {}, [&told] { told += 100; });  // changes nothing
    frame->InitPanel("literal", {}, nullptr);
    EXPECT_EQ(frame->titleText->text, "Terms and Privacy");
    frame->Show();
    EXPECT_FALSE(frame->GetIsReadyToDestroy());
    // The returned id is the handle for removal, so it has to be kept for as long as the listener
    // may need to go.
    auto id = frame->AddAfterHidePanelListener([&told] { told += 10; });
    frame->Hide();
    EXPECT_TRUE(frame->GetIsReadyToDestroy());
    EXPECT_FALSE(made->activeSelf());
    EXPECT_EQ(told, 11);
    EXPECT_TRUE(frame->RemoveAfterHidePanelListener(id));
    frame->Show();
    frame->Hide();
    EXPECT_EQ(told, 12);

    // An empty title switches the title object off, as it does at creation, but ShowTitle can
    // switch it on again without a new text.
    frame->SetTitle("");
    EXPECT_FALSE(frame->isTitleShown);
    EXPECT_FALSE(frame->titleText->gameObject()->activeSelf());
    frame->ShowTitle();
    EXPECT_TRUE(frame->titleText->gameObject()->activeSelf());
}

// The delayed clean-up waits for the frame to report that it is ready, not for a number of frames.
// Three frames pass with the popup intact, and only after Hide does it go.
TEST_F(AlertPopupTest, DelayedClearDestroysThePopupOnceItsFrameIsReady) {
    AlertPopupDetails details("TNC_TITLE", {}, "", {}, {});
    // The cast is unchecked and relies on the default template carrying this controller type.
    auto* popup = static_cast<LCGeneralAlertPopupViewController*>(AlertPopupFactory::CreateAlertPopupInstance(details));
    engine::Ref<GameObject> object(popup->gameObject());
    // Held as a Ref because the frame is destroyed together with the popup.
    engine::Ref<StandardPanelBase> frame = popup->standardPanelInstance;
    frame->AfterHidePanelEvent.Clear();  // only the delayed clean-up may destroy it now
    popup->ActionAfterBlurToClear();
    engine::Engine::RunFrames(3);
    EXPECT_TRUE(object);
    frame->Hide();
    engine::Engine::RunFrames(2);
    EXPECT_FALSE(object);
}

// A missing template gives a null result and an error naming the resource path, so callers have to
// check the pointer before use.
TEST_F(AlertPopupTest, WithoutATemplateNothingIsMadeAndTheCauseIsLogged) {
    engine::Resources::ClearTemplates();
    EXPECT_EQ(AlertPopupFactory::CreateAlertPopupInstance(AlertPopupDetails()), nullptr);
    EXPECT_TRUE(shelltest::ConsoleHas(engine::LogType::Error, "Prefabs/LCGeneralPopupCanvas"));
}

}  // namespace
