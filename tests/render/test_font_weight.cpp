#include "RenderFixture.h"

#include "render/FontLibrary.h"
#include "shell/LanguageManager.h"

#include <string>

namespace {

std::string FaceFileFor(render::FontLibrary& fonts, const std::string& fontName, char32_t cp) {
    int glyph = 0;
    int id = fonts.FaceFor(fonts.Chain(fontName, false), static_cast<uint32_t>(cp), &glyph);
    if (glyph == 0) return "";
    return fonts.face(id).name;
}

}  // namespace

// Every language's words are drawn as strong as English ones: English labels use a bold
// display face, so Thai and Chinese labels get the bold cuts of their scripts, and so do the
// digits and Latin words inside them.
TEST_F(RenderTest, EveryLanguageFaceDrawsItsScriptInBold) {
    render::FontLibrary fonts;
    ASSERT_TRUE(fonts.Create());
    struct Case {
        LangType lang;
        char32_t sample;
    };
    const Case cases[] = {{LangType::English, U'N'},          {LangType::Thai, U'\u0E2B'},
                          {LangType::Thai, U'7'},             {LangType::TraditionalChinese, U'\u5317'},
                          {LangType::SimplifiedChinese, U'\u5317'}, {LangType::SimplifiedChinese, U'E'}};
    for (const Case& k : cases) {
        std::string font = LanguageManager::GetFontResource(k.lang);
        std::string file = FaceFileFor(fonts, font, k.sample);
        SCOPED_TRACE(font + " U+" + std::to_string(static_cast<unsigned>(k.sample)));
        if (file.empty()) GTEST_SKIP() << "no system font has this script";
        EXPECT_NE(file.find("Bold"), std::string::npos) << file;
    }
    // A plain regular face stays regular.
    std::string plain = FaceFileFor(fonts, "", U'\u0E2B');
    if (!plain.empty()) {
        EXPECT_EQ(plain.find("Bold"), std::string::npos) << plain;
    }
}

// An English session reads only the faces English words need; the Chinese collections (tens
// of megabytes) are read when a Chinese character is first drawn.
TEST_F(RenderTest, FontFilesAreReadWhenALanguageNeedsThem) {
    render::FontLibrary fonts;
    ASSERT_TRUE(fonts.Create());
    const std::string font = LanguageManager::GetFontResource(LangType::English);
    for (char32_t c : std::u32string(U"Run 12 blocks!")) FaceFileFor(fonts, font, c);
    EXPECT_EQ(fonts.filesRead(), 1u);
    std::string chinese = FaceFileFor(fonts, font, U'\u5317');
    if (chinese.empty()) GTEST_SKIP() << "no system font has Chinese characters";
    EXPECT_NE(chinese.find("CJK"), std::string::npos) << chinese;
    EXPECT_GT(fonts.filesRead(), 1u);
}
