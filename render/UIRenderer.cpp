/*
 * Draws the interface: Prepare walks the objects in draw order, finds the screen rectangle, clip,
 * alpha and pressed offset of those that show something, and passes them on to plain widgets,
 * editor parts, images and labels. Rectangles are in screen pixels with y up, and unit is the
 * number of pixels per canvas unit. The painter's clip is shared state that Prepare sets per
 * object, so a method that narrows it puts it back. Create comes first, and Finish closes what
 * Prepare began.
 */
#include "render/UIRenderer.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RenderHint.h"
#include "engine/UICanvas.h"
#include "engine/UIGraphics.h"
#include "engine/UIInputField.h"
#include "engine/UISelectable.h"
#include "engine/Time.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace render {
namespace {
using engine::Color;
using engine::Rect;
using engine::Vector2;

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Alpha is left alone, so darkening a colour doesn't also fade it.
Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// No value means unclipped, which differs from an empty clip. Rectangles that don't meet give a
// width or height of 0: spans 0 to 10 and 20 to 30 make 10 - 20, held at 0, and Prepare skips such
// an object.
std::optional<Rect> intersect(std::optional<Rect> a, Rect b) {
    if (!a) return b;
    float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The largest rectangle of this aspect, centred in r: 200 x 100 with aspect 1 becomes 100 x 100,
// moved right by 50. An aspect of 0 or less leaves r as it is.
Rect fit(Rect r, float aspect) {
    if (aspect <= 0) return r;
    float w = r.width, h = r.height;
    if (w / h > aspect) w = h * aspect;
    else h = w / aspect;
    return {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
}

// The control whose state styles this object: a selectable on the object itself.
const engine::Selectable* controlOf(const engine::GameObject* g) { return g->GetComponent<engine::Selectable>(); }

// How far a pressed control (this object or one above it) pushes its content down.
float pressDepth(const engine::GameObject* g, float unit) {
    // The walk starts at the object, so a button's face and the label inside it sink together. The
    // 4 units equal the lip in DrawImage, which puts a pressed face where its lip was.
    for (const engine::GameObject* p = g; p; p = p->parent()) {
        if (p->GetComponent<engine::Canvas>() && !p->parent()) break;
        if (auto* s = p->GetComponent<engine::Selectable>())
            if (s->isPressed() && s->IsInteractable() && p->GetComponent<engine::Button>()) return 4 * unit;
    }
    return 0;
}

bool hasActiveChildren(const engine::GameObject* g) {
    for (auto& c : g->children())
        if (c->activeSelf()) return true;
    return false;
}

// The interface part an object is, if the scene gave it one.
std::optional<engine::UIPart> partOf(const engine::GameObject* g) {
    // Callers pass a parent that may be null. A disabled hint counts as none.
    if (!g) return std::nullopt;
    const auto* hint = g->GetComponent<engine::UIRenderHint>();
    if (!hint || !hint->enabled()) return std::nullopt;
    return hint->part;
}

// The child of a Loop or If block that is its body.
const engine::GameObject* bodyOf(const engine::GameObject* g) {
    for (auto& c : g->children())
        if (partOf(c.get()) == engine::UIPart::BlockBody) return c.get();
    return nullptr;
}

// How many Loop or If bodies hold this object.
int containerDepth(const engine::GameObject* g) {
    // Starts at the parent, so a body doesn't count itself: the outermost body has depth 0 and a
    // body inside it has 1.
    int depth = 0;
    for (const engine::GameObject* p = g->parent(); p; p = p->parent())
        if (partOf(p) == engine::UIPart::BlockBody) ++depth;
    return depth;
}

// Moves a towards b by t and keeps a's alpha: 0.2 towards 1 at 0.45 gives 0.2 + 0.8 * 0.45 = 0.56.
Color mixed(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

const Color kInk{50.0f / 255, 50.0f / 255, 50.0f / 255, 1};
constexpr float kHeaderHeight = 100;  // a Loop's or If's header, in canvas units
}  // namespace

bool UIRenderer::Create() {
    if (!painter_.Create()) return false;
    fonts_.Create();
    return true;
}

// Intersects the enabled masks above the object. Its own mask is left out, since that cuts its
// children and not itself. No value means that no mask applies, which DrawEditorPart reads as
// being outside a panel.
std::optional<Rect> UIRenderer::ClipFor(const engine::GameObject* g) const {
    std::optional<Rect> clip;
    for (const engine::GameObject* p = g->parent(); p; p = p->parent()) {
        auto* mask = p->GetComponent<engine::RectMask>();
        if (!mask || !mask->enabled()) continue;
        if (auto r = engine::UI::ScreenRect(p)) clip = intersect(clip, *r);
    }
    return clip;
}

void UIRenderer::Draw(int width, int height) {
    Prepare(width, height);
    Finish();
}

// Ends the painter's frame begun by Prepare, so the two are called in pairs.
void UIRenderer::Finish() { painter_.End(); }

void UIRenderer::Prepare(int width, int height) {
    // Runs before the frame's first glyph is asked for.
    fonts_.Maintain();
    painter_.Begin(width, height);
    for (engine::GameObject* g : engine::UI::DrawOrder()) {
        if (!g->activeInHierarchy()) continue;
        auto* image = g->GetComponent<engine::Image>();
        auto* label = g->GetComponent<engine::Label>();
        auto* slider = g->GetComponent<engine::Slider>();
        auto* toggle = g->GetComponent<engine::Toggle>();
        bool drawsImage = image && image->enabled();
        bool drawsLabel = label && label->enabled() && !label->text.empty();
        // A slider or toggle without parts of its own is drawn whole here (its picture, if any,
        // would hide the knob).
        bool plain = (slider || toggle) && !hasActiveChildren(g);
        // DrawPlainWidgets draws it instead, further down, with the group's alpha but without the
        // tint and fade of a disabled control.
        if (plain) drawsImage = false;
        if (!drawsImage && !drawsLabel && !plain) continue;
        auto rect = engine::UI::ScreenRect(g);
        auto map = engine::UI::ToScreen(g);
        if (!rect || !map || rect->width <= 0 || rect->height <= 0) continue;
        float alpha = engine::UI::GroupAlpha(g);
        if (alpha <= 0.001f) continue;
        auto clip = ClipFor(g);
        if (clip && (clip->width <= 0 || clip->height <= 0)) continue;
        // Set anew for each drawn object, also when there is no clip, or the last object's clip
        // would stay in force.
        painter_.SetClip(clip);
        // The scale is negative on a mirrored object, while sizes and outline widths must stay
        // positive.
        float unit = std::fabs(map->scale.y);
        float depth = pressDepth(g, unit);
        // Done after the clip is worked out: the content sinks but the masks' window stays where
        // it is.
        rect->y -= depth;
        // Controls: pressed darker, disabled grey and faded.
        float tint = 1.0f, fade = 1.0f;
        if (const auto* s = controlOf(g)) {
            if (!s->IsInteractable()) tint = 0.78f, fade = 0.55f;
            else if (s->isPressed()) tint = 0.85f;
        }
        if (plain) DrawPlainWidgets(g, *rect, alpha, unit);
        bool skip = false;
        // The rectangle goes in by reference, so a part may shorten or move it for the image and
        // label drawn next. True means the picture is done; skip also drops the label.
        if (drawsImage && DrawEditorPart(g, *image, *rect, alpha, unit, tint, fade, clip, skip)) drawsImage = false;
        if (skip) continue;
        if (drawsImage) DrawImage(g, *image, *rect, alpha, unit, tint, fade);
        if (drawsLabel) {
            // May narrow the rectangle, so the text and the caret below must use it after this
            // call.
            TextStyle st = LabelStyle(g, *label, *rect, unit);
            Color c = st.color;
            // A disabled label fades but isn't darkened: tint goes to the image alone.
            c.a *= alpha * fade;
            st.color = c;
            text_.Draw(painter_, label->text, *rect, st);
            // A caret in the focused input field.
            if (auto* field = engine::InputField::focused()) {
                // The caret shows for the first 0.6 s of each second.
                if (field->textComponent.get() == label && std::fmod(engine::Time::realtimeSinceStartup(), 1.0f) < 0.6f) {
                    Vector2 size = text_.Measure(label->text, rect->width, st);
                    // Stands 2 units behind the text's widest line, and no further right than that
                    // beyond the box when the text overflows.
                    float x = rect->x + std::min(size.x, rect->width) + 2 * unit;
                    painter_.Quad({x, rect->center().y - st.pixelSize * 0.6f, 2 * unit, st.pixelSize * 1.2f}, c,
                                  painter_.whiteTexture());
                }
            }
        }
    }
}

// Remembers fitted sizes, because FitSize may lay the text out up to 12 times and labels are drawn
// again in each frame.
float UIRenderer::FittedSize(const std::string& text, const Rect& rect, const TextStyle& style) {
    if (text.empty()) return style.pixelSize;
    std::string key = text;
    // Sizes enter the key in tenths of a pixel, so 14.26 and 14.31 both give 143 and share an
    // entry. The separator keeps neighbouring numbers apart: 1 and 23 can't be taken for 12 and 3.
    for (float v : {style.pixelSize, rect.width, rect.height, style.lineSpacing})
        key += '\x1f' + std::to_string(std::lround(v * 10));
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape before it.
    key += '\x1f' + style.font + (style.bold ? "\x1f" "b" : "");
    if (auto it = fitted_.find(key); it != fitted_.end()) return it->second;
    // Texts that keep changing, such as counters, add entries without end, so a map that has grown
    // past 4096 is emptied and fills again.
    if (fitted_.size() > 4096) fitted_.clear();
    const float size = text_.FitSize(text, rect, style, 14.0f);
    fitted_.emplace(std::move(key), size);
    return size;
}

// Builds the style a label is drawn with, its size already fitted. The rectangle is both input and
// output: beside an icon it is cut down to the room left for the words.
TextStyle UIRenderer::LabelStyle(const engine::GameObject* g, const engine::Label& label, Rect& rect, float unit) {
    TextStyle st;
    st.font = label.font;
    st.pixelSize = static_cast<float>(label.fontSize) * unit;
    st.unitScale = unit;
    st.bold = label.fontStyle == engine::FontStyle::Bold || label.fontStyle == engine::FontStyle::BoldAndItalic;
    st.color = label.color;
    st.alignment = label.alignment;
    st.lineSpacing = label.lineSpacing;
    st.richText = label.richText;
    // On a box whose icon sits at its left, the words take the room beside the icon.
    if (const engine::GameObject* holder = g->parent()) {
        auto* under = holder->GetComponent<engine::Image>();
        if (under && under->enabled() && sprites_.Get(under->sprite).iconBesideText) {
            // Uses the shares DrawArt uses for a labelled icon, so the two must change together.
            // For a height of 100 at unit 1 the icon spans 15 to 85, the words start at 91 and the
            // width shrinks by 97.
            float k = rect.height * 0.7f, left = rect.height * 0.15f + k + 6 * unit;
            rect.x += left;
            rect.width = std::max(0.0f, rect.width - left - 6 * unit);
            // Smaller to stay on one line, but not below 14 px (nor below its own size).
            const float floor = std::min(14.0f, st.pixelSize);
            // At most four steps of 0.9, so 30 px goes down to about 19.7. The text is measured
            // unwrapped in a huge width to get its one-line length; if it is still too long, the
            // returned style may wrap it.
            for (int i = 0; i < 4 && st.pixelSize * 0.9f >= floor; ++i) {
                TextStyle one = st;
                one.wrap = false;
                if (text_.Measure(label.text, 1e6f, one).x <= rect.width) break;
                st.pixelSize *= 0.9f;
            }
            return st;
        }
    }
    st.pixelSize = FittedSize(label.text, rect, st);
    return st;
}

// Gives the box and style that Prepare would use, without the pressed offset and the alpha.
// Returns nothing for a null object, one without a label, or one with no place on the screen.
std::optional<std::pair<Rect, TextStyle>> UIRenderer::LaidOutLabel(const engine::GameObject* g) {
    auto* label = g ? g->GetComponent<engine::Label>() : nullptr;
    auto rect = g ? engine::UI::ScreenRect(g) : std::nullopt;
    auto map = g ? engine::UI::ToScreen(g) : std::nullopt;
    if (!label || !rect || !map) return std::nullopt;
    TextStyle st = LabelStyle(g, *label, *rect, std::fabs(map->scale.y));
    return std::pair{*rect, st};
}

// Lists the visible labels that end up smaller than minPixels or don't fit their box even after
// shrinking. An empty result means there are none.
std::string UIRenderer::WordsNotFitting(float minPixels) {
    std::ostringstream out;
    for (engine::Label* label : engine::GameObject::FindObjectsOfType<engine::Label>()) {
        const engine::GameObject* g = label->gameObject();
        if (!label->isActiveAndEnabled() || label->text.empty() || label->color.a <= 0.01f) continue;
        if (engine::UI::GroupAlpha(g) <= 0.01f) continue;
        auto laid = LaidOutLabel(g);
        if (!laid) continue;
        const auto& [box, style] = *laid;
        // The slack covers rounding: with a minimum of 14, a size of 13.96 still passes.
        const bool small = style.pixelSize < minPixels - 0.05f;
        const bool cut = !text_.Fits(label->text, box, style);
        if (small || cut)
            out << " " << g->name << " \"" << label->text << "\" " << style.pixelSize << " px" << (cut ? " (cut)" : "") << ";";
    }
    return out.str();
}

// Handles the objects that carry a part hint or sit around one. Returns true when nothing is left
// for DrawImage; false hands the image on, perhaps with a changed rectangle. The order matters:
// the lock tube is known by its parent and is tested first, then comes a block covered by its
// body, then the object's own part.
bool UIRenderer::DrawEditorPart(engine::GameObject* g, const engine::Image& image, Rect& rect, float alpha, float unit,
                                float tintFactor, float fade, const std::optional<Rect>& clip, bool& skip) {
    const std::optional<engine::UIPart> part = partOf(g);
    const engine::GameObject* parent = g->parent();
    Color c = scaled(image.color, tintFactor);
    c.a *= alpha * fade;

    // A locked block's tube reaches from the panel's edge to the block. Outside a panel (a
    // block being held) it is not drawn; inside, it starts within the panel's window.
    if (partOf(parent) == engine::UIPart::LockTube) {
        if (!clip) {
            skip = true;
            return true;
        }
        // The tube's end stays 4 units inside the window's left edge.
        const float inner = clip->x + 4 * unit;
        if (part == engine::UIPart::LockTubePipe) {
            if (rect.x < inner) {
                // The right edge stays at the block and just the left end is cut: x 80 and width
                // 60 with inner at 104 give x 104 and width 36.
                float right = rect.xMax();
                rect.x = inner;
                rect.width = std::max(0.0f, right - inner);
            }
            // A pipe shorter than 0.6 of its height is left out: at a height of 40, less than 24.
            // Otherwise skip is still false and DrawImage draws the shortened pipe.
            if (rect.width < rect.height * 0.6f) skip = true;
            return skip;
        }
        if (rect.x < inner + 2 * unit) {
            // The chain sits left of the lock: when the tube is short there is room for the lock only.
            if (part == engine::UIPart::LockTubeChain) {
                skip = true;
                return true;
            }
            // The lock moves right to stay within the window and keeps its width.
            rect.x = inner + 2 * unit;
        }
        return false;
    }

    // The block under a Loop's or If's body is hidden by it: the body draws the whole look.
    if (const engine::GameObject* body = bodyOf(g); body && body->activeSelf()) return true;

    // A Loop's or If's body: its colour a step darker per level of nesting, an outline, and a
    // lighter well below the header where the blocks it holds go.
    if (part == engine::UIPart::BlockBody) {
        const SpriteArt& art = sprites_.Get(image.sprite);
        const int depth = containerDepth(g);
        Color fill = ContainerShade(mul(c, art.boxTint), depth);
        float r = std::min(art.radius * std::min(rect.width, rect.height), art.maxRadius * unit);
        // Painted from back to front: fill, outline, then the well on top.
        painter_.RoundBox(rect, fill, r);
        Color edge = scaled(fill, 0.7f);
        painter_.RoundBox(rect, edge, r, (depth > 0 ? 5.0f : 4.0f) * unit);
        float header = kHeaderHeight * unit;
        // With y up, the header is taken off the top and 14 units off the bottom: a body of 300 x
        // 250 at unit 1 gets a well of 276 x 136, from 14 to 150 above its lower edge.
        Rect well{rect.x + 12 * unit, rect.y + 14 * unit, rect.width - 24 * unit, rect.height - header - 14 * unit};
        // A body no taller than 114 units has no room for a well.
        if (well.width > 0 && well.height > 0)
            painter_.RoundBox(well, mixed(fill, Color{1, 1, 1, fill.a}, 0.45f), std::min(14 * unit, well.height * 0.5f));
        return true;
    }

    // The If's condition: a larger picture at the left; the block's label holds the words.
    if (part == engine::UIPart::IfCondition) {
        const SpriteArt& art = sprites_.Get(image.sprite);
        // Draws the box without its icon, which follows below in a larger size and further left.
        DrawArt(art, rect, scaled(c, 0.92f), unit, false, false, false, false);
        painter_.RoundBox(rect, mul(c, Color{0.1f, 0.45f, 0.5f, 1}), std::min(art.radius * rect.height, art.maxRadius * unit),
                          3 * unit);
        float k = rect.height * 0.78f;
        Rect icon{rect.x + rect.height * 0.12f, rect.center().y - k / 2, k, k};
        if (art.texture) painter_.Quad(icon, mul(c, art.iconTint), art.texture, {0, 1}, {1, 0});
        return true;
    }

    // The chooser lists: the sheet starts just above the first choice, not at the list's top.
    if (part == engine::UIPart::ChooserList) {
        // With no active choice this stays far below the rectangle, and the test further down then
        // leaves the list at its full height.
        float top = -1e9f;
        for (auto& entry : g->children())
            if (entry->activeSelf())
                if (auto r = engine::UI::ScreenRect(entry.get())) top = std::max(top, r->yMax());
        // The lower edge stays and the sheet can only get shorter: a list from 0 to 600 whose top
        // choice ends at 400 becomes 410 high at unit 1. False lets DrawImage draw it in that
        // size.
        if (top > rect.y && top + 10 * unit < rect.yMax()) rect.height = top + 10 * unit - rect.y;
        return false;
    }

    // The If entry of the palette: its picture at the left; its label holds the word beside it.
    if (part == engine::UIPart::IfPaletteEntry) {
        const SpriteArt& art = sprites_.Get(image.sprite);
        // Without an icon there is nothing to place beside the word, so the usual drawing does.
        if (!art.texture) return false;
        DrawImage(g, image, rect, alpha, unit, tintFactor, fade);  // the box and its lip
        // Paint the box again over the centred icon, then place icon and word side by side.
        DrawArt(art, rect, c, unit, false, false, true, false);
        float k = rect.height * 0.6f;
        Rect icon{rect.x + rect.height * 0.25f, rect.center().y - k / 2, k, k};
        painter_.Quad(icon, mul(c, art.iconTint), art.texture, {0, 1}, {1, 0});
        return true;
    }

    if (part == engine::UIPart::Compass) {
        DrawCompass(rect, c, unit);
        return true;
    }

    // The function-panel look of the tabs: the open function's tab is filled with its colour.
    if (part == engine::UIPart::FunctionTab) {
        // partOf has just found this hint, so the component can't be null here; the panel it
        // points to may be.
        const engine::GameObject* panel = g->GetComponent<engine::UIRenderHint>()->openWhileShown.get();
        if (panel && panel->activeSelf()) {
            std::string closedLook = image.sprite;
            // The last "Open" is cut from the name to get the other look: "TabOpen" becomes "Tab".
            // A name without it is used unchanged. Going straight to DrawArt also leaves out the
            // button lip.
            if (auto at = closedLook.rfind("Open"); at != std::string::npos) closedLook.erase(at, 4);
            DrawArt(sprites_.Get(closedLook), rect, c, unit, false, true, false, false);
            return true;
        }
        return false;
    }
    return false;
}

// Draws one sprite in a rectangle, in the order fill, outline, icon. An image file fills the
// rectangle and ends there. labelled means the box also holds words; backing puts a round plate
// behind an icon that has no box.
void UIRenderer::DrawArt(const SpriteArt& art, Rect rect, Color c, float unit, bool preserveAspect, bool withIcon,
                         bool labelled, bool backing) {
    if (art.file) {
        if (preserveAspect) rect = fit(rect, static_cast<float>(art.width) / static_cast<float>(art.height));
        // Image rows run from the top while y runs up, so v is 1 at the lower edge and 0 at the
        // upper one.
        painter_.Quad(rect, c, art.texture, {0, 1}, {1, 0});
        return;
    }
    if (art.box || backing) {
        // A share of the shorter side with a cap: 0.18 of a box 100 high is 18, while 200 would
        // give 36 and is held at 28 for a cap of 28 at unit 1.
        float r = std::min(art.radius * std::min(rect.width, rect.height), art.maxRadius * unit);
        if (backing && !art.box) r = std::min(rect.width, rect.height) * 0.5f;
        Color fill = mul(c, art.box ? art.boxTint : Color{0.38f, 0.6f, 0.95f, 1});
        if (!art.outlineOnly) painter_.RoundBox(rect, fill, r);
        if (art.border > 0) painter_.RoundBox(rect, mul(c, art.borderTint), r, art.border * unit);
    }
    if (!art.texture || !withIcon) return;
    Color ic = mul(c, art.iconTint);
    Rect square = fit(rect, 1.0f);
    if (art.box || backing) {
        // The words take the icon's place unless the art asks for both side by side.
        if (labelled && !art.iconBesideText) return;
        // Taken from the square before it is overwritten: in a box of 300 x 100 a lone icon is 62
        // wide and centred, and one beside words is 70 wide and starts 15 from the left.
        float k = square.width * (labelled ? 0.7f : 0.62f);
        if (labelled) square = {rect.x + rect.height * 0.15f, rect.center().y - k / 2, k, k};
        else square = {square.center().x - k / 2, square.center().y - k / 2, k, k};
    }
    painter_.Quad(square, ic, art.texture, {0, 1}, {1, 0});
}

// Draws an ordinary image, with the lip of a button below it. The colour is the image's own,
// darkened by tintFactor, and its alpha is multiplied by the group's and the disabled fade.
void UIRenderer::DrawImage(engine::GameObject* g, const engine::Image& image, Rect rect, float alpha, float unit,
                           float tintFactor, float disabledAlpha) {
    const SpriteArt& art = sprites_.Get(image.sprite);
    Color c = scaled(image.color, tintFactor);
    c.a *= alpha * disabledAlpha;
    if (c.a <= 0.001f) return;
    bool labelled = false;
    // Looks at direct children alone, and a label without text doesn't count, so an icon keeps the
    // centre until there are words to show.
    for (auto& child : g->children())
        if (child->activeSelf())
            if (auto* l = child->GetComponent<engine::Label>(); l && l->enabled() && !l->text.empty()) labelled = true;
    // Buttons stand on a darker lip, unless pressed; an icon alone on a button gets a round backing.
    bool button = g->GetComponent<engine::Button>() != nullptr;
    bool backing = button && !art.box && !art.file;
    if (button && (art.box || backing) && !art.outlineOnly && !image.sprite.empty()) {
        auto* s = g->GetComponent<engine::Selectable>();
        if (!(s && s->isPressed())) {
            float lip = 4 * unit;
            float r = backing ? std::min(rect.width, rect.height) * 0.5f
                              : std::min(art.radius * std::min(rect.width, rect.height), art.maxRadius * unit);
            Color base = mul(c, art.box ? art.boxTint : Color{0.38f, 0.6f, 0.95f, 1});
            // The same box 4 units lower at 60% brightness. It must come before the face, which
            // covers it except for the strip at the bottom.
            painter_.RoundBox({rect.x, rect.y - lip, rect.width, rect.height}, Color{base.r * 0.6f, base.g * 0.6f, base.b * 0.6f, base.a}, r);
        }
    }
    // From 0.999 on the image counts as full and takes the usual path, with its label layout and
    // backing.
    if (image.type == engine::ImageType::Filled && image.fillAmount() < 0.999f) {
        DrawFilled(image, art, rect, c, unit);
        return;
    }
    DrawArt(art, rect, c, unit, image.preserveAspect, true, labelled, backing);
}

// Draws the filled share of an image. Straight fills narrow the clip and draw the whole art under
// it; radial fills draw a fan of triangles trimmed to the rectangle.
void UIRenderer::DrawFilled(const engine::Image& image, const SpriteArt& art, Rect rect, Color c, float unit) {
    float t = image.fillAmount();
    if (t <= 0.0001f) return;
    if (art.file && image.preserveAspect) rect = fit(rect, static_cast<float>(art.width) / static_cast<float>(art.height));
    if (!art.file && !art.box) rect = fit(rect, 1.0f);
    // The same clip Prepare set, worked out again because it isn't passed in. It is put back
    // before returning, since the object's label is drawn next.
    auto saved = ClipFor(image.gameObject());
    if (image.fillMethod == engine::FillMethod::Horizontal || image.fillMethod == engine::FillMethod::Vertical) {
        Rect part = rect;
        // The art keeps its full size and is cut off, so corners and pictures aren't squeezed. A
        // width of 200 at t = 0.25 shows 50 px, and with origin 1 those start at 150.
        if (image.fillMethod == engine::FillMethod::Horizontal) {
            part.width *= t;
            if (image.fillOrigin == 1) part.x = rect.xMax() - part.width;
        } else {
            part.height *= t;
            if (image.fillOrigin == 1) part.y = rect.yMax() - part.height;
        }
        painter_.SetClip(intersect(saved, part));
        DrawArt(art, rect, c, unit, false, true, false, false);
        painter_.SetClip(saved);
        return;
    }
    // Radial: a wedge from the origin's direction, clipped to the rectangle.
    Vector2 centre = rect.center();
    float span = 360.0f;
    float start = 0;
    const int origin = image.fillOrigin;
    if (image.fillMethod == engine::FillMethod::Radial360) {
        const float starts[4] = {-90, 180, 90, 0};  // bottom, left, top, right
        start = starts[origin & 3];
    } else if (image.fillMethod == engine::FillMethod::Radial180) {
        span = 180;
        // The pivot is the middle of one side. From the bottom, a clockwise fill runs from 180
        // through 90, straight up, to 0.
        const Vector2 pivots[4] = {{rect.center().x, rect.y}, {rect.x, rect.center().y}, {rect.center().x, rect.yMax()},
                                   {rect.xMax(), rect.center().y}};
        const float starts[4] = {180, 90, 0, 270};
        centre = pivots[origin & 3];
        start = starts[origin & 3];
        // The other way round starts at the opposite end of the half circle and sweeps upwards in
        // angle.
        if (!image.fillClockwise) start += 180;
    } else {
        span = 90;
        const Vector2 corners[4] = {{rect.x, rect.y}, {rect.x, rect.yMax()}, {rect.xMax(), rect.yMax()}, {rect.xMax(), rect.y}};
        // The pivot is a corner. At the lower left a clockwise fill runs from 90 to 0, and the
        // reverse starts at 0 and runs to 90.
        const float starts[4] = {90, 0, 270, 180};
        centre = corners[origin & 3];
        start = starts[origin & 3];
        if (!image.fillClockwise) start -= 90;
    }
    // Clockwise is a negative sweep: a full circle at t = 0.25 turns by -90 degrees.
    float sweep = span * t * (image.fillClockwise ? -1.0f : 1.0f);
    if (image.fillMethod != engine::FillMethod::Radial360 && !image.fillClockwise) sweep = span * t;
    // Longer than the rectangle's diagonal, so the flat outer edges of the fan stay outside the
    // rectangle and can't show.
    float reach = (rect.width + rect.height) * 2;
    std::vector<Vector2> tris;
    // Steps of about 6 degrees: a sweep of 90 gives 15 triangles, and a tiny one still gets 2.
    int steps = std::max(2, static_cast<int>(std::fabs(sweep) / 6));
    for (int i = 0; i < steps; ++i) {
        float a0 = (start + sweep * i / steps) * engine::kDeg2Rad, a1 = (start + sweep * (i + 1) / steps) * engine::kDeg2Rad;
        tris.push_back(centre);
        tris.push_back({centre.x + reach * std::cos(a0), centre.y + reach * std::sin(a0)});
        tris.push_back({centre.x + reach * std::cos(a1), centre.y + reach * std::sin(a1)});
    }
    // The fan reaches well beyond the image, so this clip cuts it to shape.
    painter_.SetClip(intersect(saved, rect));
    if (art.box) {
        float r = std::min(art.radius * std::min(rect.width, rect.height), art.maxRadius * unit);
        painter_.MappedTriangles(tris, rect, mul(c, art.boxTint), 0, Painter2D::Fill::RoundBox, r,
                                 art.outlineOnly ? art.border * unit : 0);
    } else {
        painter_.MappedTriangles(tris, rect, art.file ? c : mul(c, art.iconTint), art.texture, Painter2D::Fill::Texture);
    }
    painter_.SetClip(saved);
}

// Draws a scrollbar, slider or toggle that has no active children to show it. The scrollbar is
// tested first and returns, so an object that is also found as a slider isn't drawn with a knob.
void UIRenderer::DrawPlainWidgets(engine::GameObject* g, Rect rect, float alpha, float unit) {
    const Color track{0.82f, 0.86f, 0.93f, alpha}, fill{0.35f, 0.7f, 1.0f, alpha}, knob{1, 1, 1, alpha};
    if (auto* scroll = g->GetComponent<engine::Scrollbar>()) {
        bool vertical = scroll->direction == engine::SliderDirection::BottomToTop ||
                        scroll->direction == engine::SliderDirection::TopToBottom;
        // The thumb covers at least 5% of the track, so it can still be seen in a very long list.
        float size = std::clamp(scroll->size(), 0.05f, 1.0f), v = scroll->normalizedValue();
        painter_.RoundBox(rect, track, std::min(rect.width, rect.height) * 0.5f);
        Rect thumb = rect;
        if (vertical) {
            thumb.height = rect.height * size;
            // The thumb travels over what it leaves free: on a track of 200 a thumb of 50 moves by
            // at most 150, so at 1 its end meets the track's end.
            thumb.y = rect.y + (rect.height - thumb.height) * v;
        } else {
            thumb.width = rect.width * size;
            thumb.x = rect.x + (rect.width - thumb.width) * v;
        }
        painter_.RoundBox(thumb, fill, std::min(thumb.width, thumb.height) * 0.5f);
        return;
    }
    if (auto* slider = g->GetComponent<engine::Slider>()) {
        bool vertical = slider->direction == engine::SliderDirection::BottomToTop ||
                        slider->direction == engine::SliderDirection::TopToBottom;
        bool reversed = slider->direction == engine::SliderDirection::RightToLeft ||
                        slider->direction == engine::SliderDirection::TopToBottom;
        float v = slider->normalizedValue();
        // The knob's place is counted from the left or bottom, so in a reversed direction 0.25
        // puts it at 0.75.
        if (reversed) v = 1 - v;
        float thick = (vertical ? rect.width : rect.height) * 0.36f;
        Rect bar = vertical ? Rect{rect.center().x - thick / 2, rect.y, thick, rect.height}
                            : Rect{rect.x, rect.center().y - thick / 2, rect.width, thick};
        painter_.RoundBox(bar, track, thick / 2);
        Rect done = bar;
        if (vertical) done.height *= v;
        else done.width *= v;
        painter_.RoundBox(done, fill, thick / 2);
        float k = (vertical ? rect.width : rect.height) * 0.9f;
        // The knob's centre runs to both ends of the bar, so half of it stands out there.
        Vector2 at = vertical ? Vector2{rect.center().x, rect.y + rect.height * v} : Vector2{rect.x + rect.width * v, rect.center().y};
        // The shadow, 2 units lower, goes first, then the knob over it and its outline last.
        painter_.RoundBox({at.x - k / 2, at.y - k / 2 - 2 * unit, k, k}, Color{0.2f, 0.3f, 0.5f, 0.35f * alpha}, k / 2);
        painter_.RoundBox({at.x - k / 2, at.y - k / 2, k, k}, knob, k / 2);
        painter_.RoundBox({at.x - k / 2, at.y - k / 2, k, k}, fill, k / 2, 3 * unit);
        return;
    }
    if (auto* toggle = g->GetComponent<engine::Toggle>()) {
        float k = std::min(rect.width, rect.height);
        // A square at the rectangle's left edge, centred in height; the rest of a wide toggle
        // stays free.
        Rect box{rect.x, rect.center().y - k / 2, k, k};
        painter_.RoundBox(box, knob, k * 0.2f);
        painter_.RoundBox(box, fill, k * 0.2f, 3 * unit);
        if (toggle->isOn()) {
            // Centred in the box: 0.22 + 0.56 + 0.22 = 1.
            Rect in{box.x + k * 0.22f, box.y + k * 0.22f, k * 0.56f, k * 0.56f};
            painter_.RoundBox(in, fill, k * 0.12f);
        }
    }
}

// Draws a compass whose needle and letters turn with the camera. Without a camera object north
// stays at the top.
void UIRenderer::DrawCompass(Rect rect, Color c, float unit) {
    // The camera's forward and right on the ground: screen up and screen right.
    Vector2 fwd{0, 1}, right{1, 0};
    engine::Camera* cam = engine::Camera::main();
    engine::GameObject* camObject = cam ? cam->gameObject() : engine::GameObject::Find("Main Camera");
    if (camObject) {
        engine::Quaternion q = camObject->transform.rotation();
        engine::Vector3 f = q * engine::Vector3{0, 0, 1}, r = q * engine::Vector3{1, 0, 0};
        // Dropping y leaves the part along the ground. A camera looking straight down has almost
        // none for its forward, so the defaults stay and the division by near zero is avoided.
        float fl = std::hypot(f.x, f.z), rl = std::hypot(r.x, r.z);
        if (fl > 1e-4f && rl > 1e-4f) {
            fwd = {f.x / fl, f.z / fl};
            right = {r.x / rl, r.z / rl};
        }
    }
    // A ground direction (x east, y north) on the screen, y up.
    auto onScreen = [&](Vector2 d) { return Vector2{d.x * right.x + d.y * right.y, d.x * fwd.x + d.y * fwd.y}; };
    const Vector2 centre = rect.center();
    const float radius = std::min(rect.width, rect.height) * 0.5f;
    // A point in a ground direction, at a share of the dial's radius from the centre.
    auto at = [&](Vector2 d, float share) {
        Vector2 s = onScreen(d);
        return Vector2{centre.x + s.x * radius * share, centre.y + s.y * radius * share};
    };
    Color face = mul(c, Color{1, 1, 1, 0.92f}), rim = mul(c, Color{0.22f, 0.36f, 0.62f, 1});
    painter_.RoundBox(rect, face, radius);
    painter_.RoundBox(rect, rim, radius, 5 * unit);
    // The needle: red to the north, grey to the south.
    const Vector2 n{0, 1}, e{1, 0};
    Vector2 tipN = at(n, 0.44f), tipS = at({0, -1}, 0.44f), sideE = at(e, 0.13f), sideW = at({-1, 0}, 0.13f);
    painter_.Triangle(tipN, sideE, sideW, mul(c, Color{0.9f, 0.2f, 0.2f, 1}));
    // West and east swap places here so that both halves list their corners in the same turning
    // direction.
    painter_.Triangle(tipS, sideW, sideE, mul(c, Color{0.6f, 0.64f, 0.72f, 1}));
    struct Side {
        Vector2 dir;
        const char* letter;
        Color colour;
    };
    const Side sides[] = {{n, "N", {0.85f, 0.12f, 0.12f, 1}},
                          {e, "E", {0.15f, 0.2f, 0.35f, 1}},
                          {{0, -1}, "S", {0.15f, 0.2f, 0.35f, 1}},
                          {{-1, 0}, "W", {0.15f, 0.2f, 0.35f, 1}}};
    TextStyle st;
    // The letters grow with the dial but stay at 14 px or more: a radius of 50 gives 21 px.
    st.pixelSize = std::max(14.0f, radius * 0.42f);
    st.unitScale = unit;
    st.bold = true;
    st.alignment = engine::TextAnchor::MiddleCenter;
    st.richText = false;
    st.wrap = false;
    const float box = st.pixelSize * 1.4f;
    for (const Side& s : sides) {
        // Just the place turns with the camera; the letters stay upright. At 0.74 they sit outside
        // the needle, whose tips end at 0.44.
        Vector2 p = at(s.dir, 0.74f);
        st.color = mul(c, s.colour);
        text_.Draw(painter_, s.letter, Rect{p.x - box / 2, p.y - box / 2, box, box}, st);
    }
}

}  // namespace render
