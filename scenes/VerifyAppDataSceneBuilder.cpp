/*
 * Creates the objects of the start-up screen and hands them to a VerifyAppData, which runs the
 * sequence and shows or hides the panels. Both screens share one layout; the scene name decides
 * where the sequence ends and whether the socket is opened. Apart from the app name, captions are
 * left to VerifyAppData::RefreshTexts, which finds them by their position in the label lists. The
 * fields must be filled before VerifyAppData::Start runs, as it reads them.
 */
#include "scenes/VerifyAppDataSceneBuilder.h"

#include "engine/UICanvas.h"
#include "scenes/StartupWidgets.h"
#include "scenes/VerifyAppData.h"

using engine::GameObject;
using engine::Label;
using sceneparts::AddImage;
using sceneparts::Fill;
using startup::Button;
using startup::Popup;
using startup::Text;

VerifyAppData* VerifyAppDataSceneBuilder::Build(const std::string& sceneName) {
    const engine::Color ink(0.1f, 0.12f, 0.25f, 1);
    GameObject* root = GameObject::Create("VerifyAppDataCanvas");
    root->rect.anchorMin = {0, 0};
    root->rect.anchorMax = {1, 1};
    root->rect.sizeDelta = {0, 0};
    root->AddComponent<engine::Canvas>();
    AddImage(Fill("Background", root), "", engine::Color(0.12f, 0.16f, 0.30f, 1));

    auto* m = GameObject::Create("VerifyAppData")->AddComponent<VerifyAppData>();
    engine::Ref<VerifyAppData> self(m);
    // Turns a member function into a click listener. The listener copies the Ref and tests it, so
    // a press after the component is gone does nothing.
    auto on = [self](void (VerifyAppData::*handler)()) {
        return [self, handler] {
            if (self) (self.get()->*handler)();
        };
    };
    // Any other name keeps the defaults of VerifyAppData: its learning-centre scene and the socket
    // connection.
    if (sceneName == VerifyAppData::kKestrinSceneName) {
        m->nextScene = "LevelMap";
        m->connectSocket = false;
    }

    GameObject* logo = Fill("CodingLogo", root);
    Label* appName = Text("AppName", logo, {1400, 160}, {0, 80}, 110);
    appName->text = "Velmora";
    appName->fontStyle = engine::FontStyle::Bold;
    m->codingLogo = logo;
    m->contentProgressText = Text("ContentProgressText", root, {1400, 70}, {0, -200}, 36, engine::Color(0.85f, 0.9f, 1, 1));

    GameObject* frame = nullptr;
    GameObject* version = Popup("VersionCheckPanel", root, {1100, 640}, &frame);
    Label* title = Text("Title", frame, {1000, 90}, {0, 220}, 50, ink);
    title->fontStyle = engine::FontStyle::Bold;
    Label* message = Text("Message", frame, {980, 220}, {0, 40}, 36, ink);
    Label* updateText = nullptr;
    Label* skipText = nullptr;
    Button("UpdateButton", frame, {380, 120}, {220, -210}, "UI/ButtonConfirm", on(&VerifyAppData::OnClickUpdateAppVersion),
           &updateText);
    // The two buttons are 440 apart and 380 wide, which leaves 60 units between them.
    m->versionSkipButton = Button("SkipButton", frame, {380, 120}, {-220, -210}, "UI/ButtonNext",
                                  on(&VerifyAppData::OnClickSkipVersionUpdate), &skipText);
    // Hidden until CheckVersionUpdate finds an update that may be skipped.
    m->versionSkipButton->SetActive(false);
    version->SetActive(false);
    m->versionCheckPanel = version;
    // RefreshTexts pairs these with its word keys by index, so the order must stay title, message,
    // update, skip.
    m->localizedLabels = {title, message, updateText, skipText};

    // This call overwrites frame, so whatever belongs to the version panel has to be created above
    // it.
    GameObject* error = Popup("ErrorMessagePanel", root, {1100, 600}, &frame);
    Label* errorTitle = Text("Title", frame, {1000, 90}, {0, 200}, 46, ink);
    errorTitle->fontStyle = engine::FontStyle::Bold;
    Label* errorText = Text("Message", frame, {980, 200}, {0, 30}, 36, ink);
    Label* retryText = nullptr;
    Button("RetryButton", frame, {420, 120}, {0, -190}, "UI/ButtonRetry", on(&VerifyAppData::OnClickAPITryAgainButton),
           &retryText);
    error->SetActive(false);
    m->errorMessagePanel = error;
    // Paired by index as well: title, message, retry.
    m->otherLabels = {errorTitle, errorText, retryText};
    return m;
}
