#pragma once

#include "engine/Component.h"

#include <cstddef>

// In single play of a stage made for several robots, only the first robot plays: the tiles it
// cannot reach (the others' paths) are not drawn, so that the child does not look for a way
// onto them. Only their looks go; the tile world and every object stay as they are. Sits on
// the stage map's object and follows each new build of its tiles.
class SinglePlayTiles : public engine::Component {
public:
    void LateUpdate() override;

private:
    void HideUnreachable();

    std::size_t seenCount_ = 0;
    const void* seenFirst_ = nullptr;
    const void* seenLast_ = nullptr;
};
