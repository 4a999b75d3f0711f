#pragma once

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/UIGeometry.h"

#include <optional>
#include <vector>

// Places the map camera of single play so that the whole stage (its tiles, goals and robots) is
// seen in the part of the window no panel covers, centred there, and moves it back for a stage
// bigger than the view. It moves the camera's parent (a rig), so that the camera keeps the local
// placement the stage gives it; its rotation stays, and nearer than minDistance to the stage's
// middle it never comes. It frames again when the stage's tiles are built anew, the window
// changes size, a cover moves or the placement is put back, but not while the child has turned
// the camera away from its placement.
class CameraFraming : public engine::Component {
public:
    // Interface objects the stage must not be seen under (shown or not: their places are kept
    // for them). A cover whose children are the parts (the palette) counts by its shown children.
    std::vector<engine::Ref<engine::GameObject>> covers;
    std::vector<engine::Ref<engine::GameObject>> coversByChildren;
    // Covers only while they are shown (the tutorial's text).
    std::vector<engine::Ref<engine::GameObject>> coversWhenShown;
    float minDistance = 10.0f;
    // Kept clear between the stage and the free area's edges, as a share of the free area.
    float margin = 0.04f;

    void LateUpdate() override;
    // Frames the stage now; false when there is nothing to frame.
    bool Frame();

    // The largest rectangle of the screen that overlaps none of the covers.
    static engine::Rect LargestFreeRect(engine::Rect screen, const std::vector<engine::Rect>& covers);
    // The camera position (with that rotation and projection) from which every point is drawn
    // inside the area (pixels from the bottom left of a screen of that size), as near as
    // minDistance allows, the points' bounds centred; nullopt when no place within reach does.
    static std::optional<engine::Vector3> Place(const engine::Matrix4x4& projection, engine::Quaternion rotation,
                                                const std::vector<engine::Vector3>& points, engine::Rect area,
                                                engine::Vector2 screen, float minDistance, float nearPlane);
    // What the camera must show of the stage now: the corners of the box round every drawn tile,
    // the goals and the robots.
    static std::vector<engine::Vector3> StagePoints();
    // The covers' screen rectangles.
    std::vector<engine::Rect> CoverRects() const;

private:
    struct Seen {
        int tiles = -1;
        const engine::GameObject* first = nullptr;
        const engine::GameObject* last = nullptr;
        int width = 0, height = 0;
        std::vector<engine::Rect> covers;
        engine::Matrix4x4 projection;
        engine::Vector3 pose;
        engine::Quaternion turn;
        bool operator==(const Seen&) const = default;
    };
    Seen Now() const;
    Seen framed_;
};
