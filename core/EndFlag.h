#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

// The goal flag. Its trigger volume, a child, is named exactly "endPoint".
class EndFlag : public engine::Component {
public:
    static constexpr const char* kVolumeName = "endPoint";

    engine::Ref<engine::GameObject> flagCloth;

    void RemapReferences(const engine::CloneMap& map) override;
};
