/*
 * Builds the login screen's object tree in code and returns the LoginManager that drives it. The
 * widgets hang under one full-screen canvas; those the manager shows, hides or reads are stored in
 * its public references, and button clicks reach its handlers through guarded callbacks. Texts are
 * gathered by fixed index in a label table, which goes to a LoginLanguageManager at the end. The
 * forms and panels are left inactive, so the logo, the progress text and the server line are what
 * can show first.
 */
#include "scenes/LoginSceneBuilder.h"

#include "engine/UICanvas.h"
#include "scenes/LoginLanguageManager.h"
#include "scenes/LoginManager.h"
#include "scenes/StartupWidgets.h"

using engine::GameObject;
using engine::Label;
using sceneparts::AddImage;
using sceneparts::Fill;
using startup::Button;
using startup::Field;
using startup::Popup;
using startup::Rect;
using startup::Text;

namespace {

// Dark text for the forms and panels; labels lying straight on the dark background pass their own
// light colours instead.
const engine::Color kInk(0.1f, 0.12f, 0.25f, 1);
const engine::Color kWarning(0.85f, 0.2f, 0.2f, 1);

}  // namespace

LoginManager* LoginSceneBuilder::Build() {
    GameObject* root = GameObject::Create("LoginCanvas");
    root->rect.anchorMin = {0, 0};
    root->rect.anchorMax = {1, 1};
    root->rect.sizeDelta = {0, 0};
    root->AddComponent<engine::Canvas>();
    AddImage(Fill("Background", root), "", engine::Color(0.12f, 0.16f, 0.30f, 1));

    // The manager sits on an object of its own, outside the canvas, so hiding parts of the screen
    // never deactivates it.
    GameObject* managerObject = GameObject::Create("LoginManager");
    auto* m = managerObject->AddComponent<LoginManager>();
    engine::Ref<LoginManager> self(m);
    // Turns a member function into a click callback. The reference is tested at each click, and an
    // empty one makes the click do nothing.
    auto on = [self](void (LoginManager::*handler)()) {
        return [self, handler] {
            if (self) (self.get()->*handler)();
        };
    };
    // Labels are handed over by position, not by name, so a slot number must not be changed on
    // this side alone. Slots 0 to 21 are each filled below; a further label needs a larger table
    // first.
    std::vector<engine::Ref<Label>> labels(22);

    // ---- the logo, shown while the checks run ----
    GameObject* logo = Fill("LogoUI", root);
    Label* appName = Text("AppName", logo, {1400, 160}, {0, 80}, 110);
    appName->text = "Velmora";
    appName->fontStyle = engine::FontStyle::Bold;
    labels[1] = appName;
    labels[0] = Text("PassName", logo, {1000, 80}, {0, -40}, 48, engine::Color(0.85f, 0.9f, 1, 1));
    // Parented to the canvas and not to the logo, so hiding the logo object does not take the
    // progress text with it.
    Label* progress = Text("ContentProgressText", root, {1400, 70}, {0, -200}, 36, engine::Color(0.85f, 0.9f, 1, 1));

    // ---- the login form ----
    GameObject* login = Rect("LoginUI", root, {1100, 900});
    AddImage(login, "UI/PopupFrame");
    labels[5] = Text("FormTitle", login, {1000, 90}, {0, 370}, 56, kInk);
    labels[5]->text = "Velmora";
    labels[5]->fontStyle = engine::FontStyle::Bold;
    Label* userCaption = Text("UsernameLabel", login, {860, 50}, {0, 270}, 34, kInk);
    userCaption->alignment = engine::TextAnchor::MiddleLeft;
    labels[2] = userCaption;
    m->usernameField = Field("UsernameField", login, {860, 96}, {0, 200});
    Label* passCaption = Text("PasswordLabel", login, {860, 50}, {0, 110}, 34, kInk);
    passCaption->alignment = engine::TextAnchor::MiddleLeft;
    labels[3] = passCaption;
    m->passwordField = Field("PasswordField", login, {860, 96}, {0, 40}, true);
    // The manager gets the holder object to show and hide, while the label goes into slot 18 for
    // its wording.
    GameObject* incorrect = Rect("IncorrectLoginMessage", login, {900, 60}, {0, -50});
    labels[18] = sceneparts::AddLabel(incorrect, "", 32);
    labels[18]->color = kWarning;
    incorrect->SetActive(false);
    m->incorrectLoginMessage = incorrect;
    Label* loginText = nullptr;
    // Button hands its caption back through the pointer argument, so the table slot can only be
    // filled after the call.
    Button("LoginButton", login, {500, 120}, {0, -160}, "UI/ButtonConfirm", on(&LoginManager::OnLoginBtnClick), &loginText, 44);
    labels[4] = loginText;
    Label* guestText = nullptr;
    Button("GuestButton", login, {500, 100}, {0, -310}, "UI/ButtonPlayGuest", on(&LoginManager::OnGuestBtnClick), &guestText, 36);
    labels[20] = guestText;
    login->SetActive(false);
    m->loginUI = login;

    // ---- the gender and nickname form ----
    GameObject* genderForm = Rect("ChooseGenderUI", root, {1100, 860});
    AddImage(genderForm, "UI/PopupFrame");
    labels[6] = Text("NicknameTitle", genderForm, {1000, 70}, {0, 330}, 44, kInk);
    m->nicknameField = Field("NicknameField", genderForm, {860, 96}, {0, 240});
    Label* maleText = nullptr;
    Label* femaleText = nullptr;
    // The two choices stand side by side: centres at -220 and 220 with a width of 380 leave a gap
    // of 60 between them.
    m->maleButton = Button("MaleButton", genderForm, {380, 220}, {-220, 40}, "UI/ButtonMenuBoy", on(&LoginManager::OnMaleBtnClick),
                           &maleText, 40);
    m->femaleButton = Button("FemaleButton", genderForm, {380, 220}, {220, 40}, "UI/ButtonMenuGirl",
                             on(&LoginManager::OnFemaleBtnClick), &femaleText, 40);
    labels[7] = maleText;
    labels[8] = femaleText;
    // Handed over twice: the object as errorObject for showing the line, its label as errorMessage
    // for changing the words.
    GameObject* errorLine = Rect("NicknameError", genderForm, {900, 60}, {0, -120});
    Label* errorText = sceneparts::AddLabel(errorLine, "", 32);
    errorText->color = kWarning;
    labels[10] = errorText;
    errorLine->SetActive(false);
    m->errorObject = errorLine;
    m->errorMessage = errorText;
    Label* nextText = nullptr;
    Button("NextButton", genderForm, {460, 120}, {0, -270}, "UI/ButtonConfirm",
           on(&LoginManager::OnConfirmGenderAndNicknameBtnClick), &nextText, 44);
    labels[9] = nextText;
    genderForm->SetActive(false);
    m->chooseGenderUI = genderForm;

    // ---- the version panel ----
    GameObject* frame = nullptr;
    // Popup returns the whole panel and writes its inner frame to the last argument. The same
    // frame variable serves three panels in turn, so a panel's children must be made before the
    // next Popup call.
    GameObject* version = Popup("VersionCheckPanel", root, {1100, 640}, &frame);
    labels[11] = Text("Title", frame, {1000, 90}, {0, 220}, 50, kInk);
    labels[11]->fontStyle = engine::FontStyle::Bold;
    labels[12] = Text("Message", frame, {980, 220}, {0, 40}, 36, kInk);
    Label* updateText = nullptr;
    Label* skipText = nullptr;
    Button("UpdateButton", frame, {380, 120}, {220, -210}, "UI/ButtonConfirm", on(&LoginManager::OnVersionUpdateBtnClick),
           &updateText);
    m->versionSkipButton =
        Button("SkipButton", frame, {380, 120}, {-220, -210}, "UI/ButtonNext", on(&LoginManager::OnVersionSkipBtnClick), &skipText);
    labels[13] = updateText;
    labels[14] = skipText;
    // Hidden separately from its panel, so opening the panel offers just the update button until
    // the manager activates this one too.
    m->versionSkipButton->SetActive(false);
    version->SetActive(false);
    m->versionCheckPanel = version;

    // ---- the no-access panel ----
    GameObject* noAccess = Popup("NoZudaAccessPanel", root, {1100, 560}, &frame);
    labels[16] = Text("Message", frame, {980, 240}, {0, 80}, 38, kInk);
    Label* closeText = nullptr;
    Button("CloseButton", frame, {380, 120}, {0, -170}, "UI/ButtonClose", on(&LoginManager::OnCloseZUDAAccessOPanelBtnClick),
           &closeText);
    labels[17] = closeText;
    noAccess->SetActive(false);
    m->noZudaAccessPanel = noAccess;

    // ---- the error panel ----
    GameObject* error = Popup("ErrorMessagePanel", root, {1100, 600}, &frame);
    labels[15] = Text("Title", frame, {1000, 90}, {0, 200}, 46, kInk);
    labels[15]->fontStyle = engine::FontStyle::Bold;
    labels[19] = Text("Message", frame, {980, 200}, {0, 30}, 36, kInk);
    Label* retryText = nullptr;
    Button("RetryButton", frame, {420, 120}, {0, -190}, "UI/ButtonRetry", on(&LoginManager::OnRetryBtnClick), &retryText);
    labels[21] = retryText;
    error->SetActive(false);
    m->errorMessagePanel = error;

    m->serverText = Text("ServerText", root, {1800, 44}, {0, -510}, 26, engine::Color(0.7f, 0.76f, 0.9f, 1));
    m->logoUI = logo;
    m->contentProgressText = progress;

    // Must come after all the slots are filled: the table is a local, and a label put into it
    // later would not reach the component.
    auto* words = root->AddComponent<LoginLanguageManager>();
    words->localizedLabels = labels;
    return m;
}
