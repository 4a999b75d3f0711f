#include "scenes/InGameTutorialBuilder.h"

#include "editor/CommandManager.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/UICanvas.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/SceneParts.h"
#include "tutorial/InGameTutorial.h"
#include "tutorial/InGameTutorialLanguageManager.h"
#include "tutorial/TutorialManager.h"

using engine::GameObject;
using engine::Vector2;
using sceneparts::AddImage;
using sceneparts::AddLabel;
using sceneparts::Fill;

namespace {

// Above the text panel, so that a hand can point while its text is up.
constexpr int kGuideOrder = 91;

// A hidden picture at an anchor of the screen.
GameObject* Picture(const char* name, GameObject* parent, const char* sprite, Vector2 anchor, Vector2 position,
                    Vector2 size = {110, 110}) {
    GameObject* g = GameObject::Create(name, parent);
    g->rect.anchorMin = g->rect.anchorMax = anchor;
    g->rect.pivot = {0.5f, 0.5f};
    g->rect.sizeDelta = size;
    g->rect.anchoredPosition = position;
    AddImage(g, sprite, false);
    g->SetActive(false);
    return g;
}

engine::Animator* Animated(GameObject* g) { return g->AddComponent<engine::Animator>(); }

}  // namespace

void InGameTutorialBuilder::AddTo(GameScene& scene, TutorialManager* panel) {
    InGameTutorial* t = scene.tutorial;
    if (!t) return;
    GameObject* canvas = GameObject::Create("TutorialGuideCanvas");
    canvas->rect.anchorMin = {0, 0};
    canvas->rect.anchorMax = {1, 1};
    canvas->rect.sizeDelta = {0, 0};
    canvas->AddComponent<engine::Canvas>()->sortingOrder = kGuideOrder;

    // Anchors: the palette runs down the left edge, the panels stand on the right, the run
    // button at the bottom right and the speed and reset buttons at the top right.
    const Vector2 left{0, 0.5f}, right{1, 0.5f}, bottomRight{1, 0}, topRight{1, 1}, centre{0.5f, 0.5f};

    // Pointing at the speed button, the run button, the reset button.
    t->tut_1_01_04_arrow = Picture("Tut_1_01_04_Arrow", canvas, "Tutorial/PointerArrowUp", topRight, {-860, -230});
    t->speedButtonHand = Picture("SpeedButtonHand", canvas, "Tutorial/PointerArrowUp", topRight, {-860, -230});
    t->levelOneStartHand = Picture("LevelOneStartHand", canvas, "Tutorial/PointerArrowDown", bottomRight, {-780, 230});
    t->levelOneArrow = Picture("LevelOneArrow", canvas, "Tutorial/PointerArrowDown", bottomRight, {-780, 230});
    t->runButtonAttentionAnimation =
        Picture("RunButtonAttention", canvas, "Tutorial/AttentionGlowRing", bottomRight, {-780, 80}, {300, 150});
    Animated(t->runButtonAttentionAnimation.get())->Play("RunButtonAttention");
    t->resetButtonHand = Picture("ResetButtonHand", canvas, "Tutorial/PointerArrowUp", topRight, {-1280, -230});

    // Pointing at the palette's first blocks.
    t->firstCommandArrow = Picture("FirstCommandArrow", canvas, "Tutorial/PointerArrowLeft", left, {420, 330});
    t->tut_1_08_01_arrow = Picture("Tut_1_08_01_Arrow", canvas, "Tutorial/PointerArrowLeft", left, {420, 200});
    t->tut_2_05_03_arrow = Picture("Tut_2_05_03_Arrow", canvas, "Tutorial/PointerArrowLeft", left, {420, 200});
    t->tut_2_07_02_arrow = Picture("Tut_2_07_02_Arrow", canvas, "Tutorial/PointerArrowLeft", left, {420, 200});
    t->tut_3_06_02_arrow = Picture("Tut_3_06_02_Arrow", canvas, "Tutorial/PointerArrowLeft", left, {420, 70});
    t->level2Stage003TurnLeft = Picture("Level2Stage003TurnLeft", canvas, "Tutorial/PointerArrowLeft", left, {420, 70});

    // The hand that shows a drag from the palette into the main panel, and the demonstration.
    GameObject* hand = Picture("LevelOneTutorialHand", canvas, "Tutorial/PointerHandRight", centre, {-200, 0});
    t->levelOneTutorialHand = hand;
    t->levelOneTutorialHandAnimator = Animated(hand);
    GameObject* demo = Picture("LevelTwentyOneObject", canvas, "Tutorial/PointerDemoRight", centre, {-100, 60});
    t->levelTwentyOneObject = demo;
    t->levelTwentyOneAnimator = Animated(demo);
    t->goodHandObject = Picture("GoodHandObject", canvas, "Tutorial/CheckGood", centre, {0, 200}, {160, 160});

    // Pointing at a block of the main panel (its loop count, its if condition, the function).
    const Vector2 panels{1, 0.5f};
    t->levelEighteenLoopHand = Picture("LevelEighteenLoopHand", canvas, "Tutorial/PointerArrowRight", panels, {-620, 300});
    t->levelEighteenLoopHand2 = Picture("LevelEighteenLoopHand2", canvas, "Tutorial/PointerArrowRight", panels, {-620, 200});
    t->levelTwoStageNineHandObject = Picture("LevelTwoStageNineHand", canvas, "Tutorial/PointerArrowRight", panels, {-620, 230});
    t->levelTwoStageNineHandObject2 = Picture("LevelTwoStageNineHand2", canvas, "Tutorial/PointerArrowRight", panels, {-620, 130});
    t->levelTwoStageTenLoopHand = Picture("LevelTwoStageTenLoopHand", canvas, "Tutorial/PointerArrowRight", panels, {-620, 300});
    t->levelTwoStageTenLoopHand2 = Picture("LevelTwoStageTenLoopHand2", canvas, "Tutorial/PointerArrowRight", panels, {-620, 200});
    t->levelTwoStageFiftyTwoHand = Picture("LevelTwoStageFiftyTwoHand", canvas, "Tutorial/PointerArrowLeft", left, {420, 70});
    t->levelTwoStageFiftyTwoHand2 = Picture("LevelTwoStageFiftyTwoHand2", canvas, "Tutorial/PointerArrowUp", right, {-300, 360});

    // The camera hints: three arrows around the robot and the swipe over the slider.
    GameObject* arrows = Fill("ThreeArrows", canvas);
    Picture("ArrowLeft", arrows, "Tutorial/PointerArrowLeft", centre, {-480, 0})->SetActive(true);
    Picture("ArrowUp", arrows, "Tutorial/PointerArrowUp", centre, {-300, 220})->SetActive(true);
    Picture("ArrowRight", arrows, "Tutorial/PointerArrowRight", centre, {-120, 0})->SetActive(true);
    arrows->SetActive(false);
    t->threeArrows = arrows;
    GameObject* swipe = Picture("SwipeAnimation", canvas, "Tutorial/PointerSwipeRight", {0, 0}, {240, 190});
    Animated(swipe)->Play("Swipe");
    t->swipeAnimation = swipe;

    // The tutorial pictures with their words, and the two containers of animated pictures.
    GameObject* pictures = Fill("TutorialPictures", canvas);
    auto* words = pictures->AddComponent<InGameTutorialLanguageManager>();
    const auto keys = InGameTutorialLanguageManager::Keys();
    for (size_t i = 0; i < keys.size(); ++i) {
        GameObject* label = GameObject::Create("PictureWord" + std::to_string(i + 1), pictures);
        label->SetActive(false);
        words->localizedLabels.emplace_back(AddLabel(label, "", 30));
    }
    t->tutorialPictureContainer = pictures;
    t->tutorialAnimationParent = Fill("TutorialAnimation", canvas);
    t->tutorialAnimation2Parent = Fill("TutorialAnimation2", canvas);

    // The scene's own objects the scripts reach.
    t->runButton = scene.runButtonSingle;
    t->pauseButton = scene.pauseButton;
    t->cameraSlider = scene.cameraSlider;
    t->inGameScreenLayer = scene.inGameCanvas;
    t->resetButton = GameObject::Find("ResetButton");
    if (scene.commandManager) t->mainPanelScrollbar = scene.commandManager->mainPanelScrollRect;
    if (panel) t->tutorialOverlay = panel->overlay;
}
