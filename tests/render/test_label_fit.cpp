#include "RenderFixture.h"

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Singleton.h"
#include "engine/UICanvas.h"
#include "engine/UIGraphics.h"
#include "render/FontLibrary.h"
#include "render/TextRenderer.h"
#include "render/UIRenderer.h"
#include "scenes/EditingCanvasBuilder.h"
#include "shell/LanguageManager.h"

#include <string>

// A label whose words do not fit its box is drawn smaller, down to 14 px: a Thai button label
// is not cut inside a word, a text taller than its box comes within it, and words that wrap at
// spaces or Chinese characters keep their size.
TEST_F(RenderTest, ALabelShrinksUntilItsWordsFitItsBoxButNotBelow14Pixels) {
    render::FontLibrary fonts;
    ASSERT_TRUE(fonts.Create());
    render::TextRenderer text(fonts);
    struct Case {
        const char* what;
        LangType lang;
        std::string words;
        float px, width, height;
        bool shrinks;
    };
    const std::string thaiTerms = "\u0E02\u0E49\u0E2D\u0E01\u0E33\u0E2B\u0E19\u0E14\u0E41\u0E25\u0E30\u0E04\u0E27\u0E32\u0E21"
                                  "\u0E40\u0E1B\u0E47\u0E19\u0E2A\u0E48\u0E27\u0E19\u0E15\u0E31\u0E27";
    std::string story;
    for (int i = 0; i < 12; ++i) story += "The robot walks to the flag. ";
    const Case cases[] = {
        {"a Thai button label one line too long", LangType::Thai, thaiTerms, 20, 220, 104, true},
        {"English words wrapping at a space", LangType::English, "Terms and Privacy", 20, 150, 104, false},
        {"Chinese characters wrapping", LangType::SimplifiedChinese, "\u6761\u6B3E\u548C\u9690\u79C1\u653F\u7B56", 20, 90, 104, false},
        {"a story taller than its box", LangType::English, story, 26, 400, 120, true},
        {"a label already under 14 px", LangType::Thai, thaiTerms, 12, 60, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        render::TextStyle style;
        style.font = LanguageManager::GetFontResource(c.lang);
        style.pixelSize = c.px;
        style.bold = true;
        const float size = text.FitSize(c.words, {0, 0, c.width, c.height}, style, 14.0f);
        if (!c.shrinks) {
            EXPECT_FLOAT_EQ(size, c.px);
            continue;
        }
        EXPECT_LT(size, c.px);
        EXPECT_GE(size, 14.0f);
        render::TextStyle fitted = style;
        fitted.pixelSize = size;
        if (c.lang == LangType::Thai) {
            style.wrap = fitted.wrap = false;
            EXPECT_GT(text.Measure(c.words, 1e6f, style).x, c.width) << "the case needs a label too long at first";
            EXPECT_LE(text.Measure(c.words, 1e6f, fitted).x, c.width + 0.5f) << "one line at " << size << " px";
        } else {
            EXPECT_GT(text.Measure(c.words, c.width, style).y, c.height);
            // Within the box, or as small as it may get.
            EXPECT_TRUE(text.Measure(c.words, c.width, fitted).y <= c.height + 0.5f || size == 14.0f) << size;
        }
    }
}

// The words of every placed block, in the longest languages, fit their block in a 1280x720
// window: not cut inside a word, within the block's label box, and at least 14 px.
TEST_F(RenderTest, EveryBlocksWordsFitTheirBlockInSpanishAndThaiAt1280x720) {
    render::UIRenderer ui;
    ASSERT_TRUE(ui.Create());
    engine::Screen::SetSize(1280, 720);
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->rect.anchorMin = {0, 0};
    canvas->rect.anchorMax = {1, 1};
    auto* words = engine::Singleton<LanguageManager>::Instance();
    int checked = 0;
    for (LangType lang : {LangType::Spanish, LangType::Thai}) {
        for (CommandActions command : EditingCanvasBuilder::PaletteCommands()) {
            engine::GameObject* block = engine::GameObject::Instantiate(EditingCanvasBuilder::BlockTemplate(command), canvas);
            for (engine::Label* label : block->GetComponentsInChildren<engine::Label>(true)) {
                if (!label->gameObject()->activeInHierarchy() || label->text.empty()) continue;
                const std::string word = words->GetWord(lang, label->text);
                if (word.empty() || word == label->text) continue;  // a figure, not a word
                label->text = word;
                label->font = LanguageManager::GetFontResource(lang);
                SCOPED_TRACE(EditingCanvasBuilder::BlockName(command) + " \"" + word + "\"");
                auto laid = ui.LaidOutLabel(label->gameObject());
                ASSERT_TRUE(laid.has_value());
                const auto& [box, style] = *laid;
                EXPECT_GE(style.pixelSize, 13.99f);
                EXPECT_TRUE(ui.text().Fits(word, box, style))
                    << "in " << box.width << "x" << box.height << " px at " << style.pixelSize << " px";
                ++checked;
            }
            engine::GameObject::Destroy(block);
        }
    }
    EXPECT_GT(checked, 10);
    engine::Screen::Reset();
}
