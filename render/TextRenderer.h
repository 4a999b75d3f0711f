#pragma once

#include "engine/Math.h"
#include "engine/UIGeometry.h"
#include "render/FontLibrary.h"
#include "render/Painter2D.h"

#include <string>
#include <vector>

namespace render {

struct TextStyle {
    std::string font;
    float pixelSize = 14;
    float unitScale = 1;  // pixels per canvas unit (for <size=...>)
    bool bold = false;
    engine::Color color = engine::Color::black();
    engine::TextAnchor alignment = engine::TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    bool richText = true;
    bool wrap = true;
};

// One styled stretch of text after rich-text tags are read.
struct TextRun {
    std::u32string text;
    engine::Color color;
    bool bold = false;
    float sizeFactor = 1.0f;
};

// Reads <color=...>, <b>, <i> and <size=...> tags; other text (and unknown tags) stays.
std::vector<TextRun> ParseRichText(const std::string& utf8, const TextStyle& style);
std::u32string DecodeUtf8(const std::string& s);

// Lays out and draws label text: wrapping at spaces (anywhere in scripts without spaces),
// explicit line breaks, alignment in the rectangle, glyph fallback across fonts.
class TextRenderer {
public:
    explicit TextRenderer(FontLibrary& fonts) : fonts_(fonts) {}
    void Draw(Painter2D& painter, const std::string& text, const engine::Rect& rect, const TextStyle& style);
    // The size the text takes when laid out in the given width.
    engine::Vector2 Measure(const std::string& text, float width, const TextStyle& style);
    // The pixel size, at most the style's and not below minPixels (nor the style's, if that is
    // smaller), at which the text fits the rectangle: its lines within the height (one line may
    // stand out of a low box), and no
    // word cut in two (Thai is written without spaces, so a Thai line may only end where the
    // text does or at a space).
    float FitSize(const std::string& text, const engine::Rect& rect, const TextStyle& style, float minPixels);
    // Whether the text fits the rectangle so: no word cut, no line wider than it, and its lines
    // within the height (one line may stand out of a low box).
    bool Fits(const std::string& text, const engine::Rect& rect, const TextStyle& style);

private:
    struct Placed {
        int face, glyph, px;
        float x, advance;
        engine::Color color;
        bool space;
    };
    struct Line {
        std::vector<Placed> glyphs;
        float width = 0;
        float ascent = 0, height = 0;
        bool cutsAWord = false;  // the line after it goes on inside a word
    };
    std::vector<Line> Layout(const std::string& text, float width, const TextStyle& style);

    FontLibrary& fonts_;
};

}  // namespace render
