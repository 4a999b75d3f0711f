/*
 * Turns label strings into placed, coloured glyphs and hands them to the painter. ParseRichText
 * splits the UTF-8 text into styled runs, and Layout sets their glyphs into lines, with x counted
 * from the line's left edge. Measure, Fits and Draw run Layout anew, so they agree on the line
 * breaks as long as they get the same width and style. FitSize calls Fits at shrinking sizes.
 * Placed glyphs hold face, glyph index and pixel size, and Draw asks the font library for the
 * image again.
 */
#include "render/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace render {
namespace {

// Returns false and leaves out untouched for a colour it can't read; ParseRichText then keeps the
// whole tag as visible text.
bool parseColor(const std::string& v, engine::Color& out) {
    static const std::map<std::string, engine::Color> named = {
        {"black", {0, 0, 0, 1}},       {"white", {1, 1, 1, 1}},         {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},    {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}},  {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"cyan", {0, 1, 1, 1}},        {"magenta", {1, 0, 1, 1}},       {"purple", {0.5f, 0, 0.5f, 1}},
    };
    std::string s = v;
    if (!s.empty() && (s.front() == '"' || s.front() == '\'')) s = s.substr(1, s.size() - 2);
    if (auto it = named.find(s); it != named.end()) {
        out = it->second;
        return true;
    }
    // At least six digits are needed after the #, so a short form such as #fff is refused.
    if (s.size() < 7 || s[0] != '#') return false;
    auto hex = [&](size_t i) { return static_cast<float>(std::strtol(s.substr(i, 2).c_str(), nullptr, 16)) / 255.0f; };
    // Two hex digits make a channel: 80 is 128 / 255 = 0.502. Alpha is read from digits seven and
    // eight, and without both of them the colour is opaque.
    out = {hex(1), hex(3), hex(5), s.size() >= 9 ? hex(7) : 1.0f};
    return true;
}

bool breaksAnywhere(char32_t c) {
    return (c >= 0x0E00 && c <= 0x0E7F) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

// Chinese characters are words of their own: a line may end between any two.
bool standsAlone(char32_t c) {
    // Thai may be broken at a glyph too, but such a break counts as cutting a word. Fits then
    // fails and FitSize tries a smaller size.
    return breaksAnywhere(c) && !(c >= 0x0E00 && c <= 0x0E7F);
}

}  // namespace

// A byte that can't start a character is skipped by itself, and a character cut off at the end of
// the string is dropped.
std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        int n = 0;
        // The lead byte gives the length and the top bits, and the bytes after it add six bits
        // each: C3 A9 starts as 3, then 3 * 64 + 0x29 = 0xE9.
        if (c < 0x80) cp = c, n = 1;
        else if ((c >> 5) == 6) cp = c & 0x1F, n = 2;
        else if ((c >> 4) == 14) cp = c & 0x0F, n = 3;
        else if ((c >> 3) == 30) cp = c & 0x07, n = 4;
        else {
            ++i;
            continue;
        }
        if (i + n > s.size()) break;
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(n);
    }
    return out;
}

// Text gathers in pending until a known tag comes. The tag's branch calls emit before it changes
// the state, so the earlier text keeps the earlier style.
std::vector<TextRun> ParseRichText(const std::string& utf8, const TextStyle& style) {
    std::vector<TextRun> runs;
    struct State {
        engine::Color color;
        bool bold;
        float size;
    };
    // The size here is a factor of the style's pixel size. The style's own bold is kept apart from
    // the tag depth, so a stray closing tag can't switch it off.
    State cur{style.color, style.bold, 1.0f};
    std::vector<engine::Color> colorStack;
    std::vector<float> sizeStack;
    int boldDepth = 0;
    std::string pending;
    auto emit = [&]() {
        if (pending.empty()) return;
        TextRun r{DecodeUtf8(pending), cur.color, cur.bold || boldDepth > 0, cur.size};
        runs.push_back(std::move(r));
        pending.clear();
    };
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (style.richText && utf8[i] == '<') {
            size_t close = utf8.find('>', i);
            if (close != std::string::npos) {
                std::string tag = utf8.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag.rfind("color=", 0) == 0) {
                    engine::Color c;
                    if (parseColor(tag.substr(6), c)) {
                        emit();
                        colorStack.push_back(cur.color);
                        // The label's alpha still counts inside the tag: 0.5 on the label and 0.5
                        // in the tag give 0.25.
                        cur.color = {c.r, c.g, c.b, c.a * style.color.a};
                    } else known = false;
                } else if (tag == "/color") {
                    emit();
                    if (!colorStack.empty()) cur.color = colorStack.back(), colorStack.pop_back();
                } else if (tag == "b") {
                    emit();
                    ++boldDepth;
                } else if (tag == "/b") {
                    emit();
                    boldDepth = std::max(0, boldDepth - 1);
                } else if (tag == "i" || tag == "/i") {
                    // Italic tags are taken out of the text but don't change how it is drawn.
                    emit();
                } else if (tag.rfind("size=", 0) == 0) {
                    emit();
                    sizeStack.push_back(cur.size);
                    float px = std::strtof(tag.substr(5).c_str(), nullptr);
                    // The tag's size is in canvas units: 28 at a unit scale of 0.5 and a style of
                    // 20 px gives 14 / 20 = 0.7. Layout multiplies by the style's size again, so
                    // this text stays at 14 px while FitSize shrinks the rest.
                    cur.size = style.pixelSize > 0 && px > 0 ? px * style.unitScale / style.pixelSize : 1.0f;
                } else if (tag == "/size") {
                    emit();
                    if (!sizeStack.empty()) cur.size = sizeStack.back(), sizeStack.pop_back();
                } else known = false;
                if (known) {
                    // The loop's own step then passes the closing bracket. For an unknown tag just
                    // the opening bracket is copied and reading goes on behind it.
                    i = close;
                    continue;
                }
            }
        }
        pending.push_back(utf8[i]);
    }
    emit();
    return runs;
}

// Returns no lines for a size below 1 px or when no regular font is found; otherwise there is at
// least one line, even for empty text. A width of 0 or less turns wrapping off.
std::vector<TextRenderer::Line> TextRenderer::Layout(const std::string& text, float width, const TextStyle& style) {
    std::vector<Line> lines(1);
    if (style.pixelSize < 1) return {};
    auto runs = ParseRichText(text, style);
    const auto& regular = fonts_.Chain(style.font, false);
    const auto& bold = fonts_.Chain(style.font, true);
    if (regular.empty()) return {};
    float pen = 0;
    int prevFace = -1, prevGlyph = 0;
    int lastSpace = -1;  // index in the current line after which it may break
    char32_t prevChar = 0;
    // A line grows to its tallest glyph, so mixed sizes and fallback fonts share one baseline.
    auto lineMetrics = [&](Line& l, int face, float px) {
        const FontFace& f = fonts_.face(face);
        float s = fonts_.Scale(face, px);
        l.ascent = std::max(l.ascent, f.ascent * s);
        l.height = std::max(l.height, (f.ascent - f.descent) * s * 1.05f);
    };
    auto newLine = [&]() {
        lines.emplace_back();
        pen = 0;
        // Forgetting the face stops kerning against the last glyph of the line above.
        prevFace = -1;
        lastSpace = -1;
    };
    for (const auto& run : runs) {
        const auto& chain = run.bold ? bold : regular;
        int px = std::max(1, static_cast<int>(std::lround(style.pixelSize * run.sizeFactor)));
        for (char32_t c : run.text) {
            if (c == '\r') continue;
            if (c == '\n') {
                // An empty line has no glyph to give it a height, so it takes that of the chain's
                // first font at this run's size.
                if (lines.back().height == 0) lineMetrics(lines.back(), chain.front(), static_cast<float>(px));
                newLine();
                continue;
            }
            int gi = 0;
            int face = fonts_.FaceFor(chain, c == '\t' ? U' ' : c, &gi);
            if (face < 0) continue;
            const Glyph& g = fonts_.GlyphFor(face, gi, px);
            float kern = (face == prevFace) ? fonts_.Kerning(face, prevGlyph, gi, static_cast<float>(px)) : 0.0f;
            bool space = (c == ' ' || c == '\t');
            Line* line = &lines.back();
            float x = pen + kern;
            // A space may hang over the edge, and the first glyph of a line is placed even when it
            // is too wide, or the line would stay empty.
            if (style.wrap && width > 0 && !space && x + g.advance > width + 0.5f && !line->glyphs.empty()) {
                // Break at the last space, or before this glyph.
                std::vector<Placed> carry;
                // Glyphs behind the space move down and the space itself is dropped. With glyphs
                // 10 wide and a width of 42, "ab cd" overflows at d: c moves from x 30 to 0 and d
                // follows at 10.
                if (lastSpace >= 0 && !breaksAnywhere(c)) {
                    carry.assign(line->glyphs.begin() + lastSpace + 1, line->glyphs.end());
                    line->glyphs.resize(static_cast<size_t>(lastSpace));
                } else if (!line->glyphs.back().space && !standsAlone(c) && !standsAlone(prevChar)) {
                    line->cutsAWord = true;
                }
                line->width = line->glyphs.empty() ? 0 : line->glyphs.back().x + line->glyphs.back().advance;
                newLine();
                line = &lines.back();
                float shift = carry.empty() ? 0 : carry.front().x;
                for (auto& p : carry) {
                    p.x -= shift;
                    line->glyphs.push_back(p);
                    lineMetrics(*line, p.face, static_cast<float>(p.px));
                }
                pen = carry.empty() ? 0 : carry.back().x + carry.back().advance;
                x = pen;
            }
            if (space) lastSpace = static_cast<int>(line->glyphs.size());
            else if (breaksAnywhere(c) && !line->glyphs.empty()) lastSpace = -1;
            line->glyphs.push_back(Placed{face, gi, px, x, g.advance, run.color, space});
            lineMetrics(*line, face, static_cast<float>(px));
            pen = x + g.advance;
            prevFace = face;
            prevGlyph = gi;
            prevChar = c;
        }
    }
    for (auto& l : lines) {
        // Trailing spaces do not count for alignment.
        float w = 0;
        for (auto& p : l.glyphs)
            if (!p.space) w = std::max(w, p.x + p.advance);
        // Replaces the width noted at the break, which could still include a space.
        l.width = w;
        if (l.height == 0) lineMetrics(l, regular.front(), style.pixelSize);
    }
    return lines;
}

engine::Vector2 TextRenderer::Measure(const std::string& text, float width, const TextStyle& style) {
    auto lines = Layout(text, width, style);
    engine::Vector2 size{0, 0};
    for (size_t i = 0; i < lines.size(); ++i) {
        size.x = std::max(size.x, lines[i].width);
        // Line spacing counts between lines, not after the last: three lines of 20 at 1.5 take 30
        // + 30 + 20 = 80.
        size.y += lines[i].height * (i + 1 < lines.size() ? style.lineSpacing : 1.0f);
    }
    return size;
}

bool TextRenderer::Fits(const std::string& text, const engine::Rect& rect, const TextStyle& style) {
    auto lines = Layout(text, rect.width, style);
    float total = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].cutsAWord || lines[k].width > rect.width + 0.5f) return false;
        total += lines[k].height * (k + 1 < lines.size() ? style.lineSpacing : 1.0f);
    }
    return lines.size() < 2 || total <= rect.height + 0.5f;
}

// Twelve steps of 0.92 reach about 37% of the size, so 40 px ends near 14.7 even with a lower
// floor. The result can therefore still fail Fits.
float TextRenderer::FitSize(const std::string& text, const engine::Rect& rect, const TextStyle& style, float minPixels) {
    const float floor = std::min(style.pixelSize, minPixels);
    TextStyle tried = style;
    for (int i = 0; i < 12 && tried.pixelSize > floor && !Fits(text, rect, tried); ++i)
        tried.pixelSize = std::max(floor, tried.pixelSize * 0.92f);
    return tried.pixelSize;
}

void TextRenderer::Draw(Painter2D& painter, const std::string& text, const engine::Rect& rect, const TextStyle& style) {
    if (text.empty() || style.color.a <= 0.001f) return;
    auto lines = Layout(text, rect.width, style);
    if (lines.empty()) return;
    float total = 0;
    for (size_t i = 0; i < lines.size(); ++i) total += lines[i].height * (i + 1 < lines.size() ? style.lineSpacing : 1.0f);
    int a = static_cast<int>(style.alignment);
    // The anchor's value counts row by row from the upper left: 5 gives column 2 and row 1.
    int col = a % 3, row = a / 3;  // row 0 = upper
    float top = rect.yMax();
    // Text taller than the rectangle makes this negative, and it then stands out equally above and
    // below.
    if (row == 1) top = rect.yMax() - (rect.height - total) * 0.5f;
    if (row == 2) top = rect.y + total;
    float y = top;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        float baseline = y - l.ascent - (l.height - l.ascent) * 0.0f;
        float x0 = rect.x;
        if (col == 1) x0 = rect.x + (rect.width - l.width) * 0.5f;
        if (col == 2) x0 = rect.xMax() - l.width;
        // Whole pixels for the line start, the baseline and the glyph positions keep the glyphs of
        // a line on one pixel row.
        x0 = std::round(x0);
        baseline = std::round(baseline);
        for (const auto& p : l.glyphs) {
            if (p.space) continue;
            const Glyph& g = fonts_.GlyphFor(p.face, p.glyph, p.px);
            if (g.blank) continue;
            float gx = std::round(x0 + p.x);
            // Glyph boxes count y downwards from the baseline while the screen counts upwards: y0
            // = -10 and y1 = 3 on a baseline of 100 span 97 to 110. That is also why v1 goes with
            // the lower edge.
            engine::Rect r{gx + g.x0, baseline - g.y1, g.x1 - g.x0, g.y1 - g.y0};
            painter.Quad(r, p.color, fonts_.atlas(), {g.u0, g.v1}, {g.u1, g.v0}, Painter2D::Fill::Alpha);
        }
        y -= l.height * style.lineSpacing;
    }
}

}  // namespace render
