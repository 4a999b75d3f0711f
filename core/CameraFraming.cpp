/*
 * Compares a snapshot of everything the framing depends on with the last stored one and, when they
 * differ, moves the camera's parent so that the stage fits the largest uncovered part of the
 * window. Frame gathers the stage's corners and the cover rectangles, LargestFreeRect picks the
 * area, and Place solves for the camera position. The snapshot is stored in framed_ after a
 * successful framing, or when the camera has left its placement; a failed attempt stores nothing
 * and so is tried again.
 */
#include "core/CameraFraming.h"

#include "core/PlayerController.h"
#include "core/StageMapManager.h"
#include "editor/CommandManager.h"
#include "engine/GameObject.h"
#include "engine/RenderHint.h"
#include "engine/Screen.h"
#include "model/GameDataCtx.h"

#include <algorithm>
#include <cmath>
#include <limits>

using engine::Rect;
using engine::Vector2;
using engine::Vector3;

namespace {

// The comparisons are strict, so rectangles that only share an edge do not overlap and a free area
// may lie flush against a cover.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

// The x interval of camera offsets (in the camera's own axes) from which every point's
// coordinate lies in [low, high] of the normalised screen, at the depths given.
struct Interval {
    // Unbounded at first, so that the first point sets both ends through max and min.
    float lo = -std::numeric_limits<float>::infinity();
    float hi = std::numeric_limits<float>::infinity();
    bool empty() const { return lo > hi; }
};

}  // namespace

// A largest free rectangle can be grown until each side meets a cover's edge or the screen's, so
// only those coordinates are tried. On a 100 x 50 screen with a cover over x 0 to 30 at full
// height, xs is 0, 30, 100 and the result is x 30, width 70, height 50.
Rect CameraFraming::LargestFreeRect(Rect screen, const std::vector<Rect>& covers) {
    std::vector<float> xs{screen.xMin(), screen.xMax()}, ys{screen.yMin(), screen.yMax()};
    for (const Rect& c : covers) {
        // Clamped, because a cover reaching past the screen would otherwise offer edges outside
        // it.
        xs.push_back(std::clamp(c.xMin(), screen.xMin(), screen.xMax()));
        xs.push_back(std::clamp(c.xMax(), screen.xMin(), screen.xMax()));
        ys.push_back(std::clamp(c.yMin(), screen.yMin(), screen.yMax()));
        ys.push_back(std::clamp(c.yMax(), screen.yMin(), screen.yMax()));
    }
    // Sorted first, since unique drops only equal neighbours; the loops below also rely on the
    // rising order for positive widths and heights.
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // The result has no area when the covers leave nothing free, and Place then answers nullopt.
    Rect best{screen.x, screen.y, 0, 0};
    for (size_t l = 0; l < xs.size(); ++l)
        for (size_t r = l + 1; r < xs.size(); ++r)
            for (size_t b = 0; b < ys.size(); ++b)
                for (size_t t = b + 1; t < ys.size(); ++t) {
                    const Rect candidate{xs[l], ys[b], xs[r] - xs[l], ys[t] - ys[b]};
                    // The cheap size test comes before the scan of the covers. It continues rather
                    // than breaks, because a taller candidate may still beat the best.
                    if (candidate.width * candidate.height <= best.width * best.height) continue;
                    const bool free = std::none_of(covers.begin(), covers.end(),
                                                   [&](const Rect& c) { return Overlaps(candidate, c); });
                    if (free) best = candidate;
                    else break;  // a taller one from the same bottom is covered too
                }
    return best;
}

// Starts minDistance behind the middle of the points and works in the camera's own axes, where
// each point limits the sideways and vertical offsets to an interval. If the intervals have no
// common part, the camera backs away until they do.
std::optional<Vector3> CameraFraming::Place(const engine::Matrix4x4& projection, engine::Quaternion rotation,
                                            const std::vector<Vector3>& points, Rect area, Vector2 screen,
                                            float minDistance, float nearPlane) {
    if (points.empty() || area.width <= 0 || area.height <= 0 || screen.x <= 0 || screen.y <= 0) return std::nullopt;
    // Drawn at ndc = a * coordinate / depth + b on each axis (an off-centre perspective).
    const float ax = projection(0, 0), bx = -projection(0, 2);
    const float ay = projection(1, 1), by = -projection(1, 2);
    if (ax <= 0 || ay <= 0) return std::nullopt;
    // From pixels to the -1..1 range of the projection: an edge at pixel 480 of a 1920 wide screen
    // becomes -0.5.
    const float left = area.xMin() / screen.x * 2 - 1, right = area.xMax() / screen.x * 2 - 1;
    const float bottom = area.yMin() / screen.y * 2 - 1, top = area.yMax() / screen.y * 2 - 1;

    Vector3 low = points.front(), high = points.front();
    for (const Vector3& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const Vector3 centre{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    const Vector3 forward = rotation * Vector3{0, 0, 1};
    // Stepping back along the view direction puts the centre of the bounds at depth minDistance
    // exactly.
    const Vector3 base = centre - forward * minDistance;
    // The points in the axes of a camera at base.
    std::vector<Vector3> local;
    local.reserve(points.size());
    const engine::Quaternion inverse = rotation.Inverse();
    for (const Vector3& p : points) local.push_back(inverse * (p - base));

    // Moved back by s along its view, and by (tx, ty) across it, the camera sees a point at
    // depth z + s; both intervals widen as s grows.
    auto intervals = [&](float s, Interval& x, Interval& y) {
        x = {};
        y = {};
        for (const Vector3& q : local) {
            const float depth = q.z + s;
            // A point at or before the near plane rules out the whole distance. The intervals are
            // then only partly narrowed, so x and y mean nothing after false.
            if (depth <= nearPlane) return false;
            // Solves ax * (q.x - tx) / depth + bx <= right for tx; the left edge gives the upper
            // bound. With q.x 2, depth 10, ax 1, bx 0 and edges at -0.5 and 0.5, tx lies in -3..7.
            x.lo = std::max(x.lo, q.x - (right - bx) * depth / ax);
            x.hi = std::min(x.hi, q.x - (left - bx) * depth / ax);
            y.lo = std::max(y.lo, q.y - (top - by) * depth / ay);
            y.hi = std::min(y.hi, q.y - (bottom - by) * depth / ay);
        }
        return !x.empty() && !y.empty();
    };
    Interval x, y;
    float s = 0;
    if (!intervals(0, x, y)) {
        // Doubles the distance until one fits, keeping the last failure in near. The largest
        // distance tried is 512; the next, 1024, passes the limit and gives up.
        float near = 0, far = 1;
        while (!intervals(far, x, y)) {
            near = far;
            far *= 2;
            if (far > 1000) return std::nullopt;
        }
        // Halves the gap between a distance that fails and one that fits. far fits at each step,
        // so it is the one to use.
        for (int i = 0; i < 40; ++i) {
            const float mid = (near + far) / 2;
            (intervals(mid, x, y) ? far : near) = mid;
        }
        s = far;
        // The last probe may have failed, so the intervals are computed again for the chosen
        // distance.
        intervals(s, x, y);
    }
    // The middle of each interval shares the spare room equally between both sides. Backwards is
    // negative z in the camera's axes.
    const Vector3 offset{(x.lo + x.hi) / 2, (y.lo + y.hi) / 2, -s};
    return base + rotation * offset;
}

std::vector<Vector3> CameraFraming::StagePoints() {
    std::vector<Vector3> points;
    const StageMapManager* map = StageMapManager::instance;
    if (!map) return points;
    // Half a unit to each side, with its own reach down and up: a robot at height 1 spans 0.5 to
    // 2.
    auto box = [&](Vector3 p, float below, float above) {
        for (float dx : {-0.5f, 0.5f})
            for (float dz : {-0.5f, 0.5f})
                for (float dy : {-below, above}) points.push_back({p.x + dx, p.y + dy, p.z + dz});
    };
    if (map->tilesParent)
        for (const auto& tile : map->tilesParent->children()) {
            if (!tile->activeInHierarchy()) continue;
            const auto hints = tile->GetComponentsInChildren<engine::RenderHint>();
            // A tile without hints counts as drawn; one with hints is left out when none of them
            // is enabled.
            if (!hints.empty() && std::none_of(hints.begin(), hints.end(), [](const engine::RenderHint* h) { return h->enabled(); }))
                continue;  // not drawn
            box(tile->transform.position(), 0.5f, 0.5f);
        }
    // A goal flag and a robot stand above their tile.
    if (map->endPointsParent)
        for (const auto& flag : map->endPointsParent->children())
            if (flag->activeInHierarchy()) box(flag->transform.position(), 0.5f, 1.2f);
    for (const auto& robot : map->playerControllers)
        if (robot && robot->gameObject()->activeInHierarchy()) box(robot->transform().position(), 0.5f, 1.0f);
    if (points.empty()) return points;
    // The stage's whole bounds: the corners of the box round all of it.
    Vector3 low = points.front(), high = points.front();
    for (const Vector3& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    points.clear();
    for (float x : {low.x, high.x})
        for (float y : {low.y, high.y})
            for (float z : {low.z, high.z}) points.push_back({x, y, z});
    return points;
}

// Used by Now to notice a moved panel and by Frame to avoid it, so both follow one rule for what
// covers the stage.
std::vector<Rect> CameraFraming::CoverRects() const {
    std::vector<Rect> rects;
    for (const auto& cover : covers)
        if (cover)
            if (auto r = engine::UI::ScreenRect(cover.get())) rects.push_back(*r);
    for (const auto& cover : coversWhenShown)
        if (cover && cover->activeInHierarchy())
            if (auto r = engine::UI::ScreenRect(cover.get())) rects.push_back(*r);
    for (const auto& parent : coversByChildren) {
        if (!parent) continue;
        std::optional<Rect> joined;
        for (const auto& child : parent->children()) {
            // Asks for the child's own switch, not its parents', so the place stays kept while the
            // whole parent is hidden.
            if (!child->activeSelf()) continue;
            auto r = engine::UI::ScreenRect(child.get());
            if (!r) continue;
            if (!joined) {
                joined = *r;
                continue;
            }
            // The joined rectangle includes the gaps: children at x 0 to 10 and 20 to 30 cover 0
            // to 30.
            const float x0 = std::min(joined->xMin(), r->xMin()), y0 = std::min(joined->yMin(), r->yMin());
            const float x1 = std::max(joined->xMax(), r->xMax()), y1 = std::max(joined->yMax(), r->yMax());
            joined = Rect{x0, y0, x1 - x0, y1 - y0};
        }
        if (joined) rects.push_back(*joined);
    }
    return rects;
}

CameraFraming::Seen CameraFraming::Now() const {
    Seen seen;
    const StageMapManager* map = StageMapManager::instance;
    if (map && map->tilesParent) {
        const auto& tiles = map->tilesParent->children();
        seen.tiles = static_cast<int>(tiles.size());
        if (!tiles.empty()) {
            // The end tiles and the count stand for the whole set. The pointers are only compared,
            // so they may outlast their tiles.
            seen.first = tiles.front().get();
            seen.last = tiles.back().get();
        }
    }
    seen.width = engine::Screen::width();
    seen.height = engine::Screen::height();
    seen.covers = CoverRects();
    if (const auto* camera = GetComponent<engine::Camera>()) seen.projection = camera->projectionMatrix();
    // Local values: when Frame moves the parent they stay the same, so a framing does not set off
    // another one.
    seen.pose = transform().localPosition;
    seen.turn = transform().localRotation;
    return seen;
}

void CameraFraming::LateUpdate() {
    if (!GameDataCtx::isSinglePlayer) return;
    const StageMapManager* map = StageMapManager::instance;
    if (!map) return;
    // The view holds still while a program runs (nothing it frames around moves then), which
    // also spares every frame of a run the measuring of the panels.
    if (const CommandManager* cm = CommandManager::instance; cm && !cm->areCommandsRunning) return;
    Seen now = Now();
    // The default snapshot has -1 tiles, so the first one taken with tiles differs from it.
    if (now == framed_ || now.tiles <= 0) return;
    // Turned away from its placement by the child: the view stays where the child put it.
    const bool placed = map->cameraPosition.size() <= 4 || transform().localPosition == map->cameraPosition[4];
    // Away from its placement the snapshot is stored without framing, which saves repeating the
    // work. Putting the camera back changes the local pose and so frames again.
    if (!placed || Frame()) framed_ = std::move(now);
}

bool CameraFraming::Frame() {
    auto* camera = GetComponent<engine::Camera>();
    if (!camera) return false;
    const std::vector<Vector3> points = StagePoints();
    if (points.empty()) return false;
    const Vector2 screen{static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
    Rect area = LargestFreeRect({0, 0, screen.x, screen.y}, CoverRects());
    // The margin is taken off both sides: an area at x 100, width 1000, with margin 0.04 becomes x
    // 140, width 920.
    area = {area.x + area.width * margin, area.y + area.height * margin, area.width * (1 - 2 * margin),
            area.height * (1 - 2 * margin)};
    std::optional<Vector3> place = Place(camera->projectionMatrix(), transform().rotation(), points, area, screen,
                                         minDistance, camera->nearClipPlane);
    if (!place) return false;
    engine::Transform* rig = transform().parent();
    if (!rig) {
        transform().SetPosition(*place);
        return true;
    }
    // Shifts the parent by the world distance the camera still has to go, which leaves the
    // camera's local position untouched.
    rig->SetPosition(rig->position() + (*place - transform().position()));
    return true;
}
