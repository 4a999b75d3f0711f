// The general loading screen with its token-invalid view, and the blocking loading overlay.

#include "ShellFixture.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/UICanvas.h"
#include "scenes/ShellTemplates.h"
#include "shell/GeneralLoadingScreen.h"
#include "shell/LoadingOverlay.h"

namespace {

class LoadingScreenTest : public ShellTest {
protected:
    // The base set-up runs first. The manager and the templates must then be in place before a
    // test adds a screen, which takes its words from the one and its objects from the other.
    void SetUp() override {
        ShellTest::SetUp();
        Manager();
        ShellTemplates::RegisterAll();
    }
};

TEST_F(LoadingScreenTest, TheScreenSpeaksEveryLanguageAndItsButtonLeadsToTheLogin) {
    GeneralLoadingScreen* screen = ShellTemplates::AddGeneralLoadingScreen();
    // One frame lets the new screen start up; the shared instance is checked only after that.
    engine::Engine::Frame();
    ASSERT_EQ(GeneralLoadingScreen::instance, screen);
    struct Case {
        LangType lang;
        const char* loading;
        const char* header;
    };
    for (const Case& c : {Case{LangType::English, "Loading...", "Please sign in"}, Case{LangType::TraditionalChinese, "", "請登入"},
                          Case{LangType::SimplifiedChinese, "", "请登录"}, Case{LangType::Spanish, "", "Inicia sesión"},
                          Case{LangType::Thai, "", "กรุณาเข้าสู่ระบบ"}}) {
        // The screen is already built, so this relies on its labels following the change event. No
        // frame runs between the switch and the checks.
        Manager()->SetLang(c.lang);
        EXPECT_EQ(screen->loadingText->text, Manager()->GetWord("LOADING")) << LangTypeName(c.lang);
        // The first character is zero for an empty text, so the literal comparison runs only for
        // cases that supply one. The others are still compared with the manager's word above.
        if (*c.loading) {
            EXPECT_EQ(screen->loadingText->text, c.loading);
        }
        EXPECT_EQ(screen->tokenHeaderText->text, c.header);
        EXPECT_EQ(screen->pleaseLoginText->text, Manager()->GetWord("PLEASE_LOGIN_AGAIN"));
        EXPECT_EQ(screen->confirmButtonText->text, Manager()->GetWord("CONFIRM"));
        EXPECT_EQ(screen->textBookEditionText->text, Manager()->GetWord("TEXTBOOK_EDITION"));
        EXPECT_EQ(screen->loadingText->font, LanguageManager::GetFontResource(c.lang));
    }
    EXPECT_EQ(screen->versionNumText->text, "v" + engine::Application::version());

    EXPECT_TRUE(screen->canvas->activeSelf());
    screen->HideLoadingScreen();
    EXPECT_FALSE(screen->canvas->activeSelf());
    // Showing the screen again must not bring up the token view, which stays off until it is asked
    // for by its own call.
    screen->ShowLoadingScreen();
    EXPECT_TRUE(screen->canvas->activeSelf());
    EXPECT_FALSE(screen->tokenCanvas->activeSelf());
    screen->ShowTokenInvalidCanvas();
    // Checking the whole hierarchy matters here: a view that is switched on under an inactive
    // parent would still be invisible.
    ASSERT_TRUE(screen->tokenCanvas->activeInHierarchy());

    std::vector<std::string> loaded;
    // The registered scene does nothing but note its name, so the list shows how often the login
    // was loaded.
    engine::SceneManager::RegisterScene("Login", [&loaded] { loaded.push_back("Login"); });
    // The click goes to the parent of the label, since the text is a child of the object that acts
    // as the button.
    engine::GameObject* confirm = screen->confirmButtonText->gameObject()->parent();
    engine::Input::Click(confirm);
    // The click is handled over the following frames, and the scene change with it, so the result
    // is read after two of them.
    engine::Engine::RunFrames(2);
    EXPECT_EQ(loaded, std::vector<std::string>{"Login"});
    EXPECT_EQ(GeneralLoadingScreen::instance, nullptr);  // gone with its scene
}

TEST_F(LoadingScreenTest, WithoutItsCanvasTheScreenDoesNothing) {
    GeneralLoadingScreen* screen = ShellTemplates::AddGeneralLoadingScreen();
    // The canvas is destroyed before the screen's first frame, so start-up as well as both calls
    // must cope without it. The handle then tests as false.
    engine::GameObject::Destroy(screen->canvas.get());
    engine::Engine::Frame();
    screen->ShowLoadingScreen();
    screen->HideLoadingScreen();
    EXPECT_FALSE(screen->canvas);
}

TEST_F(LoadingScreenTest, TheOverlayIsMadeOnceThenSwitchedOnAndOff) {
    EXPECT_FALSE(LoadingOverlay::IsShown());
    LoadingOverlay::HideLoadingCanvas();  // nothing to hide: nothing happens
    // Hiding must not create the overlay as a side effect.
    EXPECT_EQ(engine::GameObject::Find(LoadingOverlay::kObjectName), nullptr);
    engine::GameObject* shown = LoadingOverlay::ShowLoadingCanvas();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(LoadingOverlay::IsShown());
    LoadingOverlay::HideLoadingCanvas();
    EXPECT_FALSE(LoadingOverlay::IsShown());
    // Hiding disables the Canvas component and keeps the object. That is why the next show can
    // return the same pointer and the canvas count stays at one.
    EXPECT_FALSE(shown->GetComponent<engine::Canvas>()->enabled());
    EXPECT_EQ(LoadingOverlay::ShowLoadingCanvas(), shown);  // found again, not made again
    EXPECT_EQ(engine::GameObject::FindObjectsOfType<engine::Canvas>(true).size(), 1u);

    // A canvas of the caller's own.
    engine::GameObject* mine = engine::GameObject::Create("MyLoading");
    mine->AddComponent<engine::Canvas>();
    // With an argument, the calls act on that object and leave the shared overlay alone.
    LoadingOverlay::HideLoadingCanvas(mine);
    EXPECT_FALSE(mine->GetComponent<engine::Canvas>()->enabled());
    LoadingOverlay::ShowLoadingCanvas(mine);
    EXPECT_TRUE(mine->GetComponent<engine::Canvas>()->enabled());
    // The shared overlay was shown again earlier, and hiding the caller's own canvas did not
    // change that.
    EXPECT_TRUE(LoadingOverlay::IsShown());
}

}  // namespace
