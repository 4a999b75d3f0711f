#pragma once

// The camera's opening flight over the map at the first start of a game scene. The first
// tutorial stages of each level skip it, so that their guidance starts at once.
class OpeningFlight {
public:
    // The flight's animation is switched off again this long after the scene starts.
    static constexpr float kDuration = 1.5f;
    // The animation state the camera plays while the flight is on.
    static constexpr const char* kStateName = "Camera_OpeningFlight";

    // Whether the flight plays: in single-player play unless the question is a tutorial stage
    // of level key 1 or 2; other level keys always play it.
    static bool IsNeeded(int levelKey, int questionId, bool isSinglePlayer);
};
