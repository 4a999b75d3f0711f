/*
 * Finds or draws the art for a sprite name and keeps it as a GL texture plus box styling. Get
 * looks in the cache, then for an image file; failing both, it splits the last part of the name
 * with SpriteWords, picks colours, corners and borders from the words, and passes the shapes
 * chosen by IconFor through RasterizeIcon. Upload gives each texture its smaller levels and
 * records it in textures_, which the destructor deletes. Icon shapes lie in a unit square with y
 * pointing up, while pixel rows run from the top. Uploading and destroying need the GL context to
 * be current.
 */
#include "render/SpriteLibrary.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Resources.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace render {
namespace {
using engine::Vector2;
using Op = IconShape::Op;

// The characters pass through unsigned char because std::tolower is undefined for most negative
// values, which a plain char can hold.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}


// The points form one closed contour, the last joining the first. RasterizeIcon skips a contour of
// fewer than three points, so an empty list draws nothing.
IconShape poly(std::vector<Vector2> p, Op op = Op::Add) { return IconShape{op, std::move(p)}; }

IconShape circle(float cx, float cy, float r, Op op = Op::Add, int n = 48) {
    std::vector<Vector2> p;
    for (int i = 0; i < n; ++i) {
        float a = 2 * engine::kPi * i / n;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return poly(p, op);
}

IconShape rect(float x0, float y0, float x1, float y1, Op op = Op::Add) {
    return poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, op);
}

// Corner k sweeps the quarter from (k - 1) * 90 to k * 90 degrees in nine points, so the centres
// in c must stay in this order: lower right, upper right, upper left, lower left. In another order
// the outline would cross itself. r should be at most half the shorter side.
IconShape roundRect(float x0, float y0, float x1, float y1, float r, Op op = Op::Add) {
    std::vector<Vector2> p;
    const int n = 8;
    Vector2 c[4] = {{x1 - r, y0 + r}, {x1 - r, y1 - r}, {x0 + r, y1 - r}, {x0 + r, y0 + r}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= n; ++i) {
            float a = engine::kPi * 0.5f * (k - 1) + engine::kPi * 0.5f * i / n;
            p.push_back({c[k].x + r * std::cos(a), c[k].y + r * std::sin(a)});
        }
    return poly(p, op);
}

// Ten points 36 degrees apart, the even ones at R and the odd ones at r. Starting at 90 degrees
// puts the first tip straight up.
IconShape star(float cx, float cy, float R, float r) {
    std::vector<Vector2> p;
    for (int i = 0; i < 10; ++i) {
        float a = engine::kPi * 0.5f + engine::kPi * i / 5;
        float rr = (i % 2 == 0) ? R : r;
        p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return poly(p);
}

// A thick segment.
IconShape stroke(Vector2 a, Vector2 b, float w, Op op = Op::Add) {
    Vector2 d = b - a;
    float m = d.magnitude();
    // Without a length there is no direction to divide by; the empty contour is skipped when
    // drawn.
    if (m <= 0) return poly({});
    // The unit normal scaled to half the width. From (0, 0) to (0.5, 0) with w = 0.1 it is (0,
    // 0.05), so the band reaches from y = -0.05 to 0.05.
    Vector2 n{-d.y / m * w * 0.5f, d.x / m * w * 0.5f};
    return poly({a + n, b + n, b - n, a - n}, op);
}

// A thick arc from angle a0 to a1 (radians, counter-clockwise), ending in an arrow head when asked.
std::vector<IconShape> arcArrow(float cx, float cy, float r, float w, float a0, float a1, bool head) {
    std::vector<IconShape> out;
    std::vector<Vector2> p;
    const int n = 32;
    // Out along the outer edge, then back along the inner one, so that the two runs close into a
    // single band. Running both the same way would make the outline cross itself.
    for (int i = 0; i <= n; ++i) {
        float a = a0 + (a1 - a0) * i / n;
        p.push_back({cx + (r + w / 2) * std::cos(a), cy + (r + w / 2) * std::sin(a)});
    }
    for (int i = n; i >= 0; --i) {
        float a = a0 + (a1 - a0) * i / n;
        p.push_back({cx + (r - w / 2) * std::cos(a), cy + (r - w / 2) * std::sin(a)});
    }
    out.push_back(poly(p));
    if (head) {
        // The sign of the sweep turns the tangent the way the arc travels, so a clockwise arc (a1
        // below a0) gets its head at the right end and facing onwards. The head's base reaches 1.3
        // w to each side of the centre line, against w / 2 for the band, and its tip lies 1.69 w
        // past the end.
        float dir = a1 > a0 ? 1.0f : -1.0f;
        Vector2 tip{cx + r * std::cos(a1), cy + r * std::sin(a1)};
        Vector2 radial{std::cos(a1), std::sin(a1)};
        Vector2 tangent{-std::sin(a1) * dir, std::cos(a1) * dir};
        float h = w * 1.3f;
        out.push_back(poly({tip + radial * h, tip + tangent * (h * 1.3f), tip - radial * h}));
    }
    return out;
}

// Turns counter-clockwise about the middle of the square: for "up" the tip at (0.9, 0.5) lands on
// (0.5, 0.9). A direction other than the three tested here, "right" included, leaves the arrow
// pointing right.
std::vector<IconShape> arrow(const std::string& dir) {
    // Pointing right, then rotated.
    std::vector<Vector2> p = {{0.12f, 0.38f}, {0.52f, 0.38f}, {0.52f, 0.18f}, {0.9f, 0.5f},
                              {0.52f, 0.82f}, {0.52f, 0.62f}, {0.12f, 0.62f}};
    float turn = 0;
    if (dir == "up") turn = 90;
    if (dir == "left") turn = 180;
    if (dir == "down") turn = 270;
    float a = turn * engine::kDeg2Rad;
    for (auto& q : p) {
        float x = q.x - 0.5f, y = q.y - 0.5f;
        q = {0.5f + x * std::cos(a) - y * std::sin(a), 0.5f + x * std::sin(a) + y * std::cos(a)};
    }
    return {poly(p)};
}

// The eyes and the slot above them are cut out, so whatever is behind the icon shows through them.
// The two last shapes make the aerial on top of the head.
std::vector<IconShape> robotHead() {
    return {roundRect(0.18f, 0.14f, 0.82f, 0.72f, 0.14f),
            circle(0.37f, 0.44f, 0.08f, Op::Cut),
            circle(0.63f, 0.44f, 0.08f, Op::Cut),
            rect(0.38f, 0.24f, 0.62f, 0.29f, Op::Cut),
            rect(0.47f, 0.72f, 0.53f, 0.84f),
            circle(0.5f, 0.88f, 0.06f)};
}

// Sixteen slices of 22.5 degrees alternate between the radii 0.42 and 0.32, which makes eight
// teeth. Each slice adds both its ends at its own radius, so the step between neighbours is a
// straight side pointing at the centre.
std::vector<IconShape> gear() {
    std::vector<IconShape> out;
    std::vector<Vector2> p;
    for (int i = 0; i < 16; ++i) {
        float a0 = 2 * engine::kPi * i / 16, a1 = 2 * engine::kPi * (i + 1) / 16;
        float r = (i % 2 == 0) ? 0.42f : 0.32f;
        p.push_back({0.5f + r * std::cos(a0), 0.5f + r * std::sin(a0)});
        p.push_back({0.5f + r * std::cos(a1), 0.5f + r * std::sin(a1)});
    }
    out.push_back(poly(p));
    out.push_back(circle(0.5f, 0.5f, 0.13f, Op::Cut));
    return out;
}

}  // namespace

// Only 2 selects the second colour; other numbers get the first.
engine::Color FunctionColor(int which) {
    return which == 2 ? engine::Color{0.36f, 0.43f, 0.86f, 1} : engine::Color{0.95f, 0.42f, 0.64f, 1};
}

// Depth 0 or less keeps the colour, and depth 2 multiplies it by 0.82 * 0.82 = 0.6724. Alpha is
// left as it is.
engine::Color ContainerShade(engine::Color c, int depth) {
    // Each level inside another Loop or If is a step darker, so the nesting reads at a glance.
    float k = std::pow(0.82f, static_cast<float>(std::max(0, depth)));
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// Cuts at characters that are not letters or digits, and before a capital that follows a small
// letter or a digit. "btnTurnLeft_2" gives btn, turn, left, 2 and "F1Icon" gives f1, icon. A run
// of capitals is not cut: "UIPanel" stays one word, uipanel.
std::vector<std::string> SpriteWords(const std::string& name) {
    std::vector<std::string> out;
    std::string cur;
    // Skipping an empty word lets separators stand side by side, or at either end of the name,
    // without adding blanks to the list.
    auto push = [&]() {
        if (!cur.empty()) out.push_back(lower(cur));
        cur.clear();
    };
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            push();
            continue;
        }
        bool upper = std::isupper(static_cast<unsigned char>(c));
        bool prevLower = i > 0 && (std::islower(static_cast<unsigned char>(name[i - 1])) ||
                                   std::isdigit(static_cast<unsigned char>(name[i - 1])));
        if (upper && prevLower) push();
        cur.push_back(c);
    }
    push();
    return out;
}

namespace {

// The colours of the collaborative player slots (their goal flags wear the same).
constexpr engine::Color kPlayerColours[4] = {
    {1.0f, 0.4f, 0.35f, 1}, {0.45f, 0.65f, 1.0f, 1}, {0.5f, 0.9f, 0.45f, 1}, {1.0f, 0.85f, 0.35f, 1}};

// The order of names must match kPlayerColours, since one index serves both. With two colour words
// in a name the earlier in this table wins, wherever they stand in the name.
std::optional<engine::Color> PlayerColour(const std::vector<std::string>& words) {
    static const char* names[4] = {"red", "blue", "green", "yellow"};
    for (int i = 0; i < 4; ++i)
        for (const std::string& w : words)
            if (w == names[i]) return kPlayerColours[i];
    return std::nullopt;
}

}  // namespace

// The tests run in order and the first match returns, so moving one changes the icon of names that
// match several. tint is written only for icons with a colour of their own; the caller sets its
// starting value. An empty result means that there is no icon for these words.
std::vector<IconShape> IconFor(const std::vector<std::string>& words, engine::Color& tint) {
    const engine::Color gold{1.0f, 0.80f, 0.16f, 1}, grey{0.78f, 0.79f, 0.84f, 1};
    std::string joined;
    for (auto& w : words) joined += w;
    // Compares whole words, also accepting a plural: "crystals" matches crystal, but "restart"
    // does not match start.
    auto is = [&](std::initializer_list<const char*> list) {
        for (const char* w : list)
            for (const auto& t : words)
                if (t == w || t == std::string(w) + "s" || t == std::string(w) + "es") return true;
        return false;
    };
    // Looks inside the words run together without gaps, which finds "turnleft" when the name gave
    // no capital or separator to cut at. It can also match across the border of two words.
    auto in = [&](std::initializer_list<const char*> list) {
        for (const char* w : list)
            if (joined.find(w) != std::string::npos) return true;
        return false;
    };
    // Right is the fallback, so "right", "east" and a name with no direction at all end up there.
    auto dir = [&]() -> std::string {
        if (is({"left", "west", "l"})) return "left";
        if (is({"down", "south", "d"})) return "down";
        if (is({"up", "north", "forward", "u"})) return "up";
        return "right";
    };
    if (is({"can", "cant"})) {
        // A "cant" name gets the upward arrow whatever side it names, and the diagonal cut then
        // slashes through it. A "can" name follows its own direction unless it says forward.
        auto a = arrow(is({"cant"}) || is({"forward"}) ? "up" : dir());
        if (is({"cant"})) a.push_back(stroke({0.15f, 0.15f}, {0.85f, 0.85f}, 0.12f, Op::Cut));
        return a;
    }
    if (is({"icon", "command", "block"}) && is({"forward"}) && !is({"rotate", "turn"}))
        // Forward goes the way the robot faces, not to a compass side: two chevrons, unlike the
        // solid arrows of the four direction blocks.
        return {stroke({0.18f, 0.42f}, {0.5f, 0.72f}, 0.13f), stroke({0.5f, 0.72f}, {0.82f, 0.42f}, 0.13f),
                stroke({0.18f, 0.14f}, {0.5f, 0.44f}, 0.13f), stroke({0.5f, 0.44f}, {0.82f, 0.14f}, 0.13f)};
    // Names that also say rotate or turn are held back here, so that they reach the curved arrows
    // further down instead of a straight one.
    if (is({"icon", "command", "block"}) && is({"up", "down", "left", "right"}) && !is({"rotate", "turn"}))
        return arrow(dir());
    if (is({"collect", "take"})) {
        tint = engine::Color{0.6f, 0.95f, 1.0f, 1};
        return {poly({{0.5f, 0.06f}, {0.88f, 0.58f}, {0.72f, 0.82f}, {0.28f, 0.82f}, {0.12f, 0.58f}})};
    }
    if (is({"function", "f1", "f2"})) {
        // A function (its tab, its palette entry, its block): a small gear and the function's
        // number, so that the two functions never look alike.
        std::vector<IconShape> g = gear();
        // Halves the gear and moves its centre from (0.5, 0.5) to (0.29, 0.5). It then spans x
        // from 0.08 to 0.5, which leaves the right side free for the digit.
        for (auto& shape : g)
            for (auto& v : shape.points) v = {0.04f + v.x * 0.5f, 0.25f + v.y * 0.5f};
        // The digit 2 is six strokes through seven points. A function name without a number is
        // drawn as number 1.
        if (is({"two", "2", "f2"})) {
            const Vector2 pts[] = {{0.64f, 0.66f}, {0.72f, 0.74f}, {0.84f, 0.74f}, {0.9f, 0.64f},
                                   {0.86f, 0.54f}, {0.64f, 0.28f}, {0.94f, 0.28f}};
            for (size_t i = 0; i + 1 < std::size(pts); ++i) g.push_back(stroke(pts[i], pts[i + 1], 0.1f));
        } else {
            g.push_back(stroke({0.8f, 0.26f}, {0.8f, 0.76f}, 0.11f));
            g.push_back(stroke({0.68f, 0.64f}, {0.8f, 0.76f}, 0.1f));
        }
        return g;
    }
    if (is({"if", "condition"}))
        return {poly({{0.5f, 0.92f}, {0.92f, 0.5f}, {0.5f, 0.08f}, {0.08f, 0.5f}}),
                poly({{0.5f, 0.76f}, {0.76f, 0.5f}, {0.5f, 0.24f}, {0.24f, 0.5f}}, Op::Cut)};
    if (is({"camera"})) {
        // Two arcs of 126 degrees, half a turn apart. The 54 degrees left between them make room
        // for the heads, which stick out past the ends of the arcs.
        auto a = arcArrow(0.5f, 0.5f, 0.3f, 0.1f, engine::kPi * 0.15f, engine::kPi * 0.85f, true);
        auto b = arcArrow(0.5f, 0.5f, 0.3f, 0.1f, engine::kPi * 1.15f, engine::kPi * 1.85f, true);
        a.insert(a.end(), b.begin(), b.end());
        a.push_back(circle(0.5f, 0.5f, 0.1f));
        return a;
    }
    // A badge is just its box. Returning here keeps words tested later, such as star, from putting
    // a picture on it.
    if (is({"badge"})) return {};
    if (is({"star"})) {
        tint = is({"empty", "off", "grey", "gray", "dark", "bg", "slot", "lock", "base", "shadow"}) ? grey : gold;
        return {star(0.5f, 0.47f, 0.46f, 0.2f)};
    }
    if (is({"crystal", "gem", "diamond"})) {
        tint = is({"bad", "red"}) ? engine::Color{0.9f, 0.25f, 0.3f, 1} : engine::Color{0.3f, 0.85f, 1.0f, 1};
        return {poly({{0.5f, 0.06f}, {0.88f, 0.58f}, {0.72f, 0.82f}, {0.28f, 0.82f}, {0.12f, 0.58f}}),
                poly({{0.5f, 0.2f}, {0.36f, 0.58f}, {0.64f, 0.58f}}, Op::Cut)};
    }
    // Accepts the verb as a separate word as well as names in which verb and side are written
    // together.
    bool turning = is({"turn", "rotate"}) || in({"turnleft", "turnright", "rotateleft", "rotateright"});
    // A left turn travels counter-clockwise over the top and ends on the left; a right turn goes
    // from a larger angle to a smaller one, so arcArrow turns its head round. A turning name that
    // does not say left counts as right.
    if (turning && (is({"left", "l"}) || in({"turnleft", "rotateleft"})))
        return arcArrow(0.5f, 0.42f, 0.28f, 0.12f, -0.2f, engine::kPi * 1.05f, true);
    if (turning) return arcArrow(0.5f, 0.42f, 0.28f, 0.12f, engine::kPi * 1.2f, -0.05f, true);
    if (is({"jump"})) {
        auto a = arcArrow(0.5f, 0.25f, 0.32f, 0.11f, engine::kPi * 0.95f, engine::kPi * 0.12f, true);
        a.push_back(rect(0.08f, 0.1f, 0.92f, 0.16f));
        return a;
    }
    if (is({"loop", "repeat"})) {
        auto a = arcArrow(0.5f, 0.5f, 0.3f, 0.11f, engine::kPi * 0.1f, engine::kPi * 0.9f, true);
        auto b = arcArrow(0.5f, 0.5f, 0.3f, 0.11f, engine::kPi * 1.1f, engine::kPi * 1.9f, true);
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    if (is({"mishap", "warning", "oops"})) {
        // A warning sign: a red triangle with an exclamation mark.
        tint = engine::Color{1.0f, 0.33f, 0.2f, 1};
        return {poly({{0.5f, 0.94f}, {0.96f, 0.1f}, {0.04f, 0.1f}}), rect(0.44f, 0.38f, 0.56f, 0.72f, Op::Cut),
                circle(0.5f, 0.24f, 0.065f, Op::Cut)};
    }
    // Undo: an arc bending back to the left; redo: its mirror.
    if (is({"undo"})) return arcArrow(0.5f, 0.38f, 0.3f, 0.12f, engine::kPi * 0.05f, engine::kPi * 0.95f, true);
    if (is({"redo"})) return arcArrow(0.5f, 0.38f, 0.3f, 0.12f, engine::kPi * 0.95f, engine::kPi * 0.05f, true);
    // From 0.6 pi to 2.3 pi is a sweep of 306 degrees. The gap of 54 degrees is at the top, and
    // the head points into it.
    if (is({"restart", "retry", "again", "reset", "replay", "refresh"}))
        return arcArrow(0.5f, 0.5f, 0.3f, 0.12f, engine::kPi * 0.6f, engine::kPi * 2.3f, true);
    if (is({"arrow", "pointer"})) {
        if (is({"run", "highlight", "pointer"})) tint = engine::Color{1.0f, 0.6f, 0.1f, 1};
        return arrow(dir());
    }
    if (is({"robot", "avatar", "boy", "girl", "astronaut", "profile", "player", "gender", "female", "male"})) {
        if (is({"girl", "female"})) tint = engine::Color{1.0f, 0.62f, 0.75f, 1};
        else tint = engine::Color{0.45f, 0.75f, 1.0f, 1};
        // A collaborative player's avatar wears the player's colour (a girl's a lighter one).
        if (std::optional<engine::Color> colour = PlayerColour(words)) {
            tint = *colour;
            // Mixes three fifths of the player's colour with two fifths white: red (1, 0.4, 0.35)
            // becomes (1, 0.64, 0.61).
            if (is({"girl", "female"})) tint = engine::Color{0.6f * tint.r + 0.4f, 0.6f * tint.g + 0.4f, 0.6f * tint.b + 0.4f, 1};
        }
        return robotHead();
    }
    if (is({"pause"})) return {roundRect(0.22f, 0.16f, 0.42f, 0.84f, 0.05f), roundRect(0.58f, 0.16f, 0.78f, 0.84f, 0.05f)};
    if (is({"fast", "speed", "x2", "ff", "x1"})) {
        if (is({"on"})) tint = engine::Color{1.0f, 0.84f, 0.2f, 1};  // lit while fast
        return {poly({{0.1f, 0.2f}, {0.5f, 0.5f}, {0.1f, 0.8f}}), poly({{0.5f, 0.2f}, {0.9f, 0.5f}, {0.5f, 0.8f}})};
    }
    if (is({"step"})) return {poly({{0.18f, 0.18f}, {0.66f, 0.5f}, {0.18f, 0.82f}}), rect(0.7f, 0.18f, 0.82f, 0.82f)};
    // Stands after the arrow test, so a name with both run and arrow gets the tinted arrow and not
    // this triangle.
    if (is({"play", "run", "start", "go"})) return {poly({{0.26f, 0.14f}, {0.86f, 0.5f}, {0.26f, 0.86f}})};
    if (is({"stop"})) return {roundRect(0.2f, 0.2f, 0.8f, 0.8f, 0.08f)};
    if (is({"home", "menu"}))
        return {poly({{0.5f, 0.9f}, {0.92f, 0.5f}, {0.8f, 0.5f}, {0.8f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.5f}, {0.08f, 0.5f}}),
                rect(0.42f, 0.1f, 0.58f, 0.36f, Op::Cut)};
    if (is({"back", "return", "exit", "leave", "prev", "previous"})) return arrow("left");
    if (is({"next"})) return arrow("right");
    if (is({"close", "cross", "cancel", "delete", "remove", "bin", "x", "clear"}))
        return {stroke({0.2f, 0.2f}, {0.8f, 0.8f}, 0.16f), stroke({0.2f, 0.8f}, {0.8f, 0.2f}, 0.16f)};
    if (is({"check", "tick", "confirm", "ok", "done", "success", "correct"}))
        return {stroke({0.14f, 0.5f}, {0.4f, 0.24f}, 0.16f), stroke({0.36f, 0.2f}, {0.88f, 0.78f}, 0.16f)};
    // Without a head arcArrow returns exactly one shape, so [0] is the whole half ring. Its centre
    // lies on the top edge of the body, which makes the shackle's ends meet the body.
    if (is({"lock", "locked"}))
        return {roundRect(0.2f, 0.1f, 0.8f, 0.56f, 0.06f), arcArrow(0.5f, 0.56f, 0.19f, 0.09f, 0, engine::kPi, false)[0],
                circle(0.5f, 0.33f, 0.07f, Op::Cut)};
    if (is({"heart", "life"}))
        return {circle(0.33f, 0.62f, 0.2f), circle(0.67f, 0.62f, 0.2f), poly({{0.15f, 0.55f}, {0.85f, 0.55f}, {0.5f, 0.12f}})};
    if (is({"cloud"})) {
        tint = engine::Color{1, 1, 1, 0.95f};
        return {circle(0.32f, 0.45f, 0.18f), circle(0.52f, 0.58f, 0.24f), circle(0.72f, 0.45f, 0.17f),
                roundRect(0.14f, 0.27f, 0.88f, 0.48f, 0.1f)};
    }
    if (is({"compass"}))
        return {circle(0.5f, 0.5f, 0.44f), circle(0.5f, 0.5f, 0.36f, Op::Cut),
                poly({{0.5f, 0.9f}, {0.6f, 0.5f}, {0.5f, 0.1f}, {0.4f, 0.5f}})};
    if (is({"flag", "goal"})) return {rect(0.2f, 0.08f, 0.28f, 0.92f), poly({{0.28f, 0.92f}, {0.85f, 0.75f}, {0.28f, 0.56f}})};
    // The two arcs open to the right, about 52 degrees up and down from level, as waves leaving
    // the cone.
    if (is({"speaker", "aloud", "speak", "voice"}))
        return {rect(0.12f, 0.37f, 0.3f, 0.63f), poly({{0.3f, 0.37f}, {0.52f, 0.16f}, {0.52f, 0.84f}, {0.3f, 0.63f}}),
                arcArrow(0.52f, 0.5f, 0.18f, 0.07f, -0.9f, 0.9f, false)[0],
                arcArrow(0.52f, 0.5f, 0.32f, 0.07f, -0.9f, 0.9f, false)[0]};
    if (is({"sound", "music", "audio", "sfx", "bgm", "note"}))
        return {circle(0.34f, 0.26f, 0.14f), rect(0.42f, 0.26f, 0.5f, 0.84f),
                poly({{0.5f, 0.84f}, {0.82f, 0.7f}, {0.82f, 0.58f}, {0.5f, 0.7f}})};
    if (is({"setting", "gear", "option", "cog"})) return gear();
    if (is({"hint"}))  // a light bulb
        return {circle(0.5f, 0.6f, 0.3f), rect(0.38f, 0.2f, 0.62f, 0.36f), rect(0.42f, 0.1f, 0.58f, 0.17f)};
    if (is({"question", "help", "info"}))
        return {circle(0.5f, 0.5f, 0.44f), circle(0.5f, 0.5f, 0.34f, Op::Cut), circle(0.5f, 0.5f, 0.12f)};
    if (is({"circle", "dot", "knob", "handle", "ball", "bubble"})) return {circle(0.5f, 0.5f, 0.48f)};
    // With no shapes Get uploads no texture, and the sprite keeps only its box styling.
    return {};
}

// Returns size * size RGBA pixels, top row first. The colour is white throughout and only alpha
// carries the shape, so one mask can be tinted when drawn. Alpha is the share of 16 samples per
// pixel that are covered: 8 hits give 8 * 255 / 16 = 127.
std::vector<unsigned char> RasterizeIcon(const std::vector<IconShape>& shapes, int size) {
    std::vector<unsigned char> out(static_cast<size_t>(size) * size * 4, 255);
    if (size <= 0) return out;
    // Scanlines of samples: each row of samples finds where every contour's edges cross it, and
    // a sample is inside a contour when an odd number of crossings lies to its right (even-odd,
    // the same test as a point-in-polygon walk, at a row's cost instead of a sample's).
    const int ss = 4;
    const int columns = size * ss;
    // Sample positions in the unit square, taken at the middle of each quarter pixel. For size 128
    // the first is 0.125 / 128, about 0.001. They rise from left to right, which the single walk
    // over the crossings below relies on.
    std::vector<float> sampleX(static_cast<size_t>(columns));
    for (int px = 0; px < size; ++px)
        for (int sx = 0; sx < ss; ++sx) sampleX[static_cast<size_t>(px * ss + sx)] = (px + (sx + 0.5f) / ss) / size;
    std::vector<unsigned char> add(static_cast<size_t>(columns)), cut(static_cast<size_t>(columns));
    std::vector<int> hits(static_cast<size_t>(size));
    std::vector<float> crossings;
    for (int py = 0; py < size; ++py) {
        // Cleared once per pixel row, because the counts add up over its four rows of samples; add
        // and cut are cleared for each sample row.
        std::fill(hits.begin(), hits.end(), 0);
        for (int sy = 0; sy < ss; ++sy) {
            const float y = 1.0f - (py + (sy + 0.5f) / ss) / size;  // rows from the top
            std::fill(add.begin(), add.end(), 0);
            std::fill(cut.begin(), cut.end(), 0);
            for (const auto& s : shapes) {
                const auto& p = s.points;
                if (p.size() < 3) continue;
                crossings.clear();
                // j trails i and starts at the last point, which closes the contour. An edge
                // counts only when exactly one end is above y, so a corner shared by two edges
                // passing through y is counted once, and a level edge never reaches the division,
                // where its height of 0 would be the divisor.
                for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
                    if ((p[i].y > y) != (p[j].y > y))
                        crossings.push_back(p[j].x + (y - p[j].y) * (p[i].x - p[j].x) / (p[i].y - p[j].y));
                if (crossings.empty()) continue;
                // Sorting lets passed move only forwards as x grows. With crossings at 0.2 and
                // 0.8, a sample at 0.1 has two to its right (outside), one at 0.5 has one (inside)
                // and one at 0.9 has none (outside).
                std::sort(crossings.begin(), crossings.end());
                // Each contour is tested alone and only sets marks, so overlapping Add shapes join
                // instead of cancelling each other as they would in one shared even-odd count.
                auto& mask = s.op == Op::Add ? add : cut;
                size_t passed = 0;  // crossings at or left of the sample
                for (int c = 0; c < columns; ++c) {
                    const float x = sampleX[static_cast<size_t>(c)];
                    while (passed < crossings.size() && !(x < crossings[passed])) ++passed;
                    if ((crossings.size() - passed) % 2 == 1) mask[static_cast<size_t>(c)] = 1;
                }
            }
            // Cuts are applied after the last shape has been marked. A Cut therefore removes Add
            // shapes listed after it too, and the order of the list does not matter.
            for (int c = 0; c < columns; ++c)
                if (add[static_cast<size_t>(c)] && !cut[static_cast<size_t>(c)]) ++hits[static_cast<size_t>(c / ss)];
        }
        for (int px = 0; px < size; ++px)
            out[(static_cast<size_t>(py) * size + px) * 4 + 3] =
                static_cast<unsigned char>(hits[static_cast<size_t>(px)] * 255 / (ss * ss));
    }
    return out;
}

// Averages blocks of 2 by 2 pixels; w and h must be at least 1. The clamp in at matters when a
// side is 1: the same row or column is then read twice. An odd side rounds down, so a width of 5
// gives 2 and the fifth column is not used.
std::vector<unsigned char> HalveImage(const unsigned char* rgba, int w, int h) {
    const int hw = std::max(1, w / 2), hh = std::max(1, h / 2);
    std::vector<unsigned char> out(static_cast<size_t>(hw) * hh * 4);
    auto at = [&](int x, int y, int c) {
        return static_cast<int>(rgba[(static_cast<size_t>(std::min(y, h - 1)) * w + std::min(x, w - 1)) * 4 + c]);
    };
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < hw; ++x)
            for (int c = 0; c < 4; ++c) {
                const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                                at(2 * x + 1, 2 * y + 1, c);
                // Adding 2 before dividing rounds to the nearest value: 0, 0, 1, 1 sums to 2 and
                // gives 1, where plain division would give 0.
                out[(static_cast<size_t>(y) * hw + x) * 4 + c] = static_cast<unsigned char>((sum + 2) / 4);
            }
    return out;
}

SpriteLibrary::~SpriteLibrary() {
    for (GLuint t : textures_) glDeleteTextures(1, &t);
}

// rgba holds w * h * 4 bytes without padding between rows, and is only read: the caller still
// frees it. The new texture stays bound on return.
GLuint SpriteLibrary::Upload(const unsigned char* rgba, int w, int h) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The smaller levels are made here: a software GL would first build a shader to make them.
    std::vector<unsigned char> level;
    int levelW = w, levelH = h;
    // Continues down to 1 by 1, since the mipmap filter set below needs the full chain; with a
    // level absent GL treats the texture as incomplete. Sides halve separately, rounding down but
    // not below 1: 100 x 30 goes 50 x 15, 25 x 7, 12 x 3, 6 x 1, 3 x 1, 1 x 1.
    for (int k = 1; levelW > 1 || levelH > 1; ++k) {
        // The first level is made from the caller's pixels, and each later one from the level
        // before it.
        std::vector<unsigned char> next = HalveImage(level.empty() ? rgba : level.data(), levelW, levelH);
        levelW = std::max(1, levelW / 2);
        levelH = std::max(1, levelH / 2);
        glTexImage2D(GL_TEXTURE_2D, k, GL_RGBA8, levelW, levelH, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
        level.swap(next);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    textures_.push_back(t);
    return t;
}

namespace {
// A picture file inside the writable data folder, named by its full path.
bool InPersistentFolder(const std::string& sprite) {
    const std::filesystem::path path(sprite);
    if (!path.is_absolute()) return false;
    const std::filesystem::path root = engine::Application::persistentDataPath();
    if (root.empty()) return false;
    // Folding "." and ".." first means that a path climbing out of the folder comes out starting
    // with "..", and one with no relation to it comes out empty. Both are refused.
    const std::filesystem::path relative = path.lexically_normal().lexically_relative(root);
    if (relative.empty() || relative.begin()->string() == "..") return false;
    std::error_code ec;
    // The overload with an error code reports a failed lookup as false instead of throwing.
    return std::filesystem::is_regular_file(path, ec);
}

// An initializer_list only refers to its words. Their array lives as long as the Tint it was
// written in, which suits the static table in Get.
struct Tint {
    std::initializer_list<const char*> words;
    engine::Color color;
};
}  // namespace

// Each name is worked out once and then served from cache_. Drawn art is kept as well, so an image
// file that appears later under the same name is not picked up.
const SpriteArt& SpriteLibrary::Get(const std::string& sprite) {
    if (auto it = cache_.find(sprite); it != cache_.end()) return it->second;
    SpriteArt art;
    if (sprite.empty()) {
        art.radius = 0;
        return cache_[sprite] = art;
    }
    // A picture the game keeps in its writable data folder (downloaded level pictures, the
    // unpacked briefing pictures) is named by its full path; an image file shipped under the
    // resources wins otherwise.
    std::vector<std::filesystem::path> candidates;
    // The order of the list is the order of preference: the full path first, then the resource as
    // named, then with .png and with .jpg.
    if (InPersistentFolder(sprite)) candidates.emplace_back(sprite);
    for (const char* ext : {"", ".png", ".jpg"})
        if (auto found = engine::Resources::Find(sprite + ext)) candidates.push_back(*found);
    // A file of another type is passed over. An image that cannot be decoded ends the search, and
    // the art is then drawn from the name below.
    for (const auto& path : candidates) {
        std::string e = lower(path.extension().string());
        if (e != ".png" && e != ".jpg" && e != ".jpeg") continue;
        int w = 0, h = 0, ch = 0;
        // The last argument asks for four channels whatever the file holds, which is the layout
        // Upload expects; ch receives the file's own count.
        unsigned char* px = stbi_load(path.string().c_str(), &w, &h, &ch, 4);
        if (!px) {
            engine::Debug::LogWarning("Cannot read the image " + path.string());
            break;
        }
        art.file = true;
        art.box = false;
        art.texture = Upload(px, w, h);
        art.width = w;
        art.height = h;
        stbi_image_free(px);
        return cache_[sprite] = art;
    }
    // "Conditions/CanForward" gives the words can and forward and the folder "conditions/". Words
    // in the folder part do not choose colours or icons, apart from the tests for "conditions".
    std::string base = sprite;
    if (auto slash = base.find_last_of('/'); slash != std::string::npos) base = base.substr(slash + 1);
    auto words = SpriteWords(base);
    std::string folder = lower(sprite.substr(0, sprite.size() - base.size()));
    auto is = [&](std::initializer_list<const char*> list) {
        for (const char* w : list)
            for (const auto& t : words)
                if (t == w || t == std::string(w) + "s") return true;
        return false;
    };
    const bool boxy = is({"panel", "bg", "background", "frame", "btn", "button", "block", "slot", "box", "field",
                          "tab", "body", "reader", "list", "header", "bar", "fill", "line", "slider", "tube", "badge",
                          "message", "dim"}) ||
                      folder.find("conditions") != std::string::npos;
    // The two can hold together: an "icon" word beside a "button" word asks for a picture and a
    // box.
    const bool iconic = is({"icon"}) || !boxy;

    // Colours by what the art stands for: command kinds, controls, parts of panels.
    static const Tint tints[] = {
        {{"red"}, kPlayerColours[0]},
        {{"blue"}, kPlayerColours[1]},
        {{"green"}, kPlayerColours[2]},
        {{"yellow"}, kPlayerColours[3]},
        {{"dim", "shade", "overlay"}, {0, 0, 0, 0.55f}},
        {{"insert", "line", "cursor"}, {1.0f, 0.74f, 0.16f, 1}},
        {{"badge"}, {0.95f, 0.33f, 0.33f, 1}},
        {{"energy"}, {0.36f, 0.85f, 0.45f, 1}},
        {{"lock", "chain", "tube"}, {0.62f, 0.64f, 0.7f, 1}},
        {{"rotate", "turn"}, {0.63f, 0.47f, 0.95f, 1}},
        {{"jump"}, {1.0f, 0.6f, 0.22f, 1}},
        {{"collect", "take"}, {0.32f, 0.78f, 0.46f, 1}},
        {{"loop", "repeat"}, {1.0f, 0.74f, 0.22f, 1}},
        {{"if", "condition", "conditions", "can", "cant", "good"}, {0.22f, 0.74f, 0.78f, 1}},
        {{"function", "f1", "f2"}, {0.95f, 0.46f, 0.66f, 1}},
        {{"up", "down", "left", "right", "north", "south", "east", "west", "forward", "move"}, {0.31f, 0.62f, 0.98f, 1}},
        {{"stop", "again", "retry", "try", "reset", "restart", "leave", "quit"}, {1.0f, 0.56f, 0.25f, 1}},
        {{"next", "resume"}, {0.33f, 0.8f, 0.38f, 1}},
        {{"menu", "home"}, {0.38f, 0.6f, 0.95f, 1}},
        {{"run", "start", "ready", "go", "play", "confirm", "ok"}, {0.33f, 0.8f, 0.38f, 1}},
        {{"pause", "fast", "speed", "close", "clear", "camera", "undo", "redo"}, {0.38f, 0.6f, 0.95f, 1}},
        {{"tab"}, {0.78f, 0.88f, 1.0f, 1}},
        {{"profile"}, {1, 1, 1, 0.92f}},
        {{"goal"}, {1.0f, 0.74f, 0.2f, 1}},
        {{"hint"}, {0.6f, 0.45f, 0.95f, 1}},
        {{"step"}, {0.2f, 0.7f, 0.62f, 1}},
    };
    // The first row of the table with a match wins, not the first word of the name. "turnLeft"
    // takes the colour of the turn row because that row stands above the one with left. The goto
    // leaves both loops at once.
    for (const auto& t : tints)
        for (const char* w : t.words)
            if (is({w})) {
                art.boxTint = t.color;
                goto tinted;
            }
tinted:
    // These run after the table to override it: the conditions folder replaces the colour found
    // there, and a function word replaces both.
    if (folder.find("conditions") != std::string::npos) art.boxTint = {0.22f, 0.74f, 0.78f, 1};
    const bool function = is({"function", "f1", "f2"});
    const engine::Color functionColor = FunctionColor(is({"two", "f2"}) ? 2 : 1);
    if (function) art.boxTint = functionColor;
    if (is({"open"}) && is({"tab"})) {
        // A tab of the function-panel look: white with the function's colour around and on it.
        art.boxTint = engine::Color::white();
        art.border = 4;
        art.borderTint = functionColor;
    }
    // The chooser lists of a Loop or If: a light sheet, so that the choices on it stand out.
    if (is({"list"}) && is({"background"})) {
        art.boxTint = {0.97f, 0.98f, 1.0f, 1};
        art.border = 4;
        art.borderTint = is({"loop"}) ? engine::Color{0.9f, 0.6f, 0.1f, 1} : engine::Color{0.15f, 0.55f, 0.6f, 1};
    }
    if (is({"count"}) && is({"button"})) {
        art.border = 3;
        art.borderTint = {0.85f, 0.52f, 0.05f, 1};
    }

    // The first group that matches decides, so a name with both progress and panel is rounded like
    // a bar. A limit of 1e6 is in effect no limit, while panels stop at 36. Names in none of the
    // groups keep the defaults of SpriteArt.
    if (is({"line", "insert", "cursor", "divider", "bar", "fill", "slider", "track", "pill", "progress", "tube"})) {
        art.radius = 0.5f;
        art.maxRadius = 1e6f;
    } else if (is({"panel", "popup", "dialog", "window", "background", "bg", "board", "sheet", "message", "reader"})) {
        art.radius = 0.06f;
        art.maxRadius = 36;
    } else if (is({"badge"})) {
        art.radius = 0.5f;
        art.maxRadius = 1e6f;
    } else if (is({"mask", "viewport", "square", "rect", "plain", "white", "black", "dim", "shade", "overlay", "sky"})) {
        art.radius = 0;
    }
    // Later tests overwrite this value: a frame in a player's colour ends with 7, and an energy
    // frame with 4.
    if (is({"frame"}) && !is({"energy", "profile"})) art.border = 5;
    // A collaborative player's frame: a light box ringed in the player's colour, so that the
    // avatar in the same colour stands out on it.
    if (std::optional<engine::Color> colour = PlayerColour(words); colour && is({"frame"})) {
        art.boxTint = {0.96f, 0.97f, 1.0f, 1};
        art.border = 7;
        art.borderTint = *colour;
    }
    if (is({"energy"}) && is({"frame"})) art.borderTint = {0.3f, 0.62f, 0.4f, 1};
    if (is({"frame"}) && is({"energy"})) {
        art.boxTint = {0.93f, 0.96f, 1.0f, 1};
        art.border = 4;
    }
    // Comes after the other border rules, so its width and colour replace theirs.
    if (is({"outline", "highlight", "glow", "selected", "select", "ring"})) {
        art.border = 6;
        art.outlineOnly = true;
        art.borderTint = {1.0f, 0.78f, 0.2f, 1};
    }

    engine::Color tint = engine::Color::white();
    std::vector<IconShape> shapes;
    // A box gets a picture only when it is a button, a field, a function tab, a camera or a
    // condition, or when its name says icon. A name with star and panel stays a bare panel.
    if (iconic || is({"button", "btn", "field"}) || (is({"tab"}) && is({"function"})) || is({"camera"}) ||
        folder.find("conditions") != std::string::npos)
        shapes = IconFor(words, tint);
    if (!shapes.empty()) {
        // One size serves all drawn icons; the smaller levels made by Upload cover smaller uses.
        const int size = 128;
        auto px = RasterizeIcon(shapes, size);
        art.texture = Upload(px.data(), size, size);
        art.width = art.height = size;
        art.iconTint = tint;
        // The box of an open function tab is white, so the colour moves to its icon.
        if (function && is({"open"}) && is({"tab"})) art.iconTint = functionColor;
        // A name without a box word shows its icon alone, with no box behind it.
        art.box = boxy;
        art.iconBesideText = folder.find("conditions") != std::string::npos;
    }
    // The assignment yields the entry in cache_, so the reference returned is to that and not to
    // the local art.
    return cache_[sprite] = art;
}

}  // namespace render
