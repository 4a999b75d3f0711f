#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Task.h"

#include <string>
#include <vector>

// Decorates a stage map with drifting clouds: one at once and then one every 10 seconds,
// alternately in the top and the bottom layer (the top first), each with one of four pictures
// chosen at random. Level key 1 uses the level-one layers and pictures, any other key the
// level-two ones.
class StageMapCloudGenerator : public engine::Component {
public:
    static constexpr float kInterval = 10.0f;

    engine::Ref<engine::GameObject> cloudPrefab;  // a picture carrying a StageMapClouds
    engine::Ref<engine::GameObject> levelOneTopLayer;
    engine::Ref<engine::GameObject> levelOneBottomLayer;
    engine::Ref<engine::GameObject> levelTwoTopLayer;
    engine::Ref<engine::GameObject> levelTwoBottomLayer;
    std::vector<std::string> levelOnePictures;  // sprite names
    std::vector<std::string> levelTwoPictures;

    void Start() override;
    // Makes the next cloud; returns it (nullptr without a template or a layer).
    engine::GameObject* CreateCloud();
    int cloudsCreated() const { return created_; }

    void RemapReferences(const engine::CloneMap& map) override;

private:
    engine::Task Generate();
    bool IsLevelOne() const;
    int created_ = 0;
};
