#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "telemetry/LogableMonoBahaviour.h"

// A broken floor tile (kind 2). Its trigger volume is named "BrokenFloor". Once a robot has
// walked off it during a run, its falling block drops onto it and the tile is closed.
class BrokenTile : public Quorvane::LogableMonoBahaviour {
public:
    // Height of the falling block above the tile before it drops.
    static constexpr float kCubeHeightAboveTile = 1.5f;

    engine::Ref<engine::GameObject> cubeToDestroyFloor;  // the falling block, hidden until it drops

    void Start() override;
    // Called when a robot leaves the tile: while a program runs, drops the block and closes the
    // tile; otherwise (during set-up, say) leaves the tile as it is.
    void BreakFloor();

    // Whether a program is running now. CommandManager::areCommandsRunning is true while none
    // runs; a scene without a command manager runs nothing.
    static bool IsProgramRunning();

    void RemapReferences(const engine::CloneMap& map) override;

private:
    void PlaceCube();
    bool cubePlaced_ = false;
};
