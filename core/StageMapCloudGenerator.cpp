/*
 * Spawns clouds for as long as the component's coroutine runs: Start begins Generate, which calls
 * CreateCloud and then waits kInterval seconds before the next one. The level key is read afresh
 * for each cloud and picks both the layer and the picture list.
 */
#include "core/StageMapCloudGenerator.h"

#include "engine/Random.h"
#include "engine/Singleton.h"
#include "engine/UIGraphics.h"
#include "net/AccountManager.h"

void StageMapCloudGenerator::Start() { StartCoroutine(Generate()); }

engine::Task StageMapCloudGenerator::Generate() {
    while (true) {
        CreateCloud();
        co_await engine::WaitForSeconds(kInterval);
    }
}

bool StageMapCloudGenerator::IsLevelOne() const {
    auto* account = engine::Singleton<AccountManager>::Instance();
    return account && account->ChosenLevelKey() == 1;
}

engine::GameObject* StageMapCloudGenerator::CreateCloud() {
    const bool top = created_ % 2 == 0;
    // The turn is used up even when no cloud can be made below, so the layers keep alternating: a
    // count of 0 gives top, 1 bottom, 2 top.
    ++created_;
    const bool levelOne = IsLevelOne();
    engine::GameObject* layer = levelOne ? (top ? levelOneTopLayer.get() : levelOneBottomLayer.get())
                                         : (top ? levelTwoTopLayer.get() : levelTwoBottomLayer.get());
    if (!cloudPrefab || !layer) return nullptr;
    engine::GameObject* cloud = engine::GameObject::Instantiate(cloudPrefab.get(), layer);
    const auto& pictures = levelOne ? levelOnePictures : levelTwoPictures;
    // With no pictures listed, the cloud keeps the sprite of its prefab.
    if (!pictures.empty())
        if (auto* image = cloud->GetComponent<engine::Image>())
            image->sprite = pictures[engine::Random::Range(0, static_cast<int>(pictures.size()))];
    return cloud;
}

void StageMapCloudGenerator::RemapReferences(const engine::CloneMap& map) {
    map.Remap(cloudPrefab);
    map.Remap(levelOneTopLayer);
    map.Remap(levelOneBottomLayer);
    map.Remap(levelTwoTopLayer);
    map.Remap(levelTwoBottomLayer);
}
