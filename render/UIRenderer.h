#pragma once

#include "engine/UIGeometry.h"
#include "render/FontLibrary.h"
#include "render/Painter2D.h"
#include "render/SpriteLibrary.h"
#include "render/TextRenderer.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace engine {
class GameObject;
class Image;
class Label;
}

namespace render {

// Draws every screen-space canvas in order: images (sprite art, fills, pressed and disabled
// looks of controls), labels, and plain sliders, scrollbars and toggles; masks clip.
class UIRenderer {
public:
    bool Create();
    void Draw(int width, int height);
    // Draw in two steps: Prepare() lists what the canvases show (so that what they cover is
    // known before the scene under them is drawn), Finish() draws it.
    void Prepare(int width, int height);
    void Finish();
    std::vector<ScreenBox> Covered() const { return painter_.Covered(); }
    int drawCalls() const { return painter_.drawCalls(); }
    Painter2D& painter() { return painter_; }
    // Where and how a label's words are drawn: the screen box they take and their style, at
    // the size they fit (without a press's offset and without its fading).
    std::optional<std::pair<engine::Rect, TextStyle>> LaidOutLabel(const engine::GameObject* g);
    TextRenderer& text() { return text_; }
    // The shown labels with words drawn under minPixels or not fitting their box (a cut word,
    // a line wider than the box, lines beyond its height), each " name \"text\" N px;".
    std::string WordsNotFitting(float minPixels);

private:
    void DrawImage(engine::GameObject* g, const engine::Image& image, engine::Rect rect, float alpha, float unit,
                   float tintFactor, float disabledAlpha);
    void DrawArt(const SpriteArt& art, engine::Rect rect, engine::Color c, float unit, bool preserveAspect, bool withIcon,
                 bool labelled, bool backing);
    void DrawFilled(const engine::Image& image, const SpriteArt& art, engine::Rect rect, engine::Color c, float unit);
    void DrawPlainWidgets(engine::GameObject* g, engine::Rect rect, float alpha, float unit);
    // The program editor's parts that are drawn by their object's name rather than their
    // sprite alone (nested Loop and If bodies, the If's header, lock tubes, chooser lists,
    // function tabs). False when the object is none of them; skip = draw nothing of it.
    bool DrawEditorPart(engine::GameObject* g, const engine::Image& image, engine::Rect& rect, float alpha, float unit,
                        float tintFactor, float fade, const std::optional<engine::Rect>& clip, bool& skip);
    std::optional<engine::Rect> ClipFor(const engine::GameObject* g) const;
    // The compass turned as the map is seen: north (+z of the world) and east (+x) where the
    // main camera shows them.
    void DrawCompass(engine::Rect rect, engine::Color c, float unit);
    // The pixel size a label is drawn at: its own, or smaller (down to 14 px) when its words
    // would not fit its box otherwise. Remembered per text and box, as labels rarely change.
    float FittedSize(const std::string& text, const engine::Rect& rect, const TextStyle& style);
    // The label's text style, and its box narrowed to the room beside an icon where it has one.
    TextStyle LabelStyle(const engine::GameObject* g, const engine::Label& label, engine::Rect& rect, float unit);

    Painter2D painter_;
    FontLibrary fonts_;
    SpriteLibrary sprites_;
    TextRenderer text_{fonts_};
    std::optional<engine::Rect> clip_;
    std::unordered_map<std::string, float> fitted_;
};

}  // namespace render
