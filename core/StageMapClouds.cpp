/*
 * Moves a cloud left by a random step drawn once in Start, until it passes the end chosen by the
 * level key. Update then sets isStopped, and the following Update destroys the object.
 */
#include "core/StageMapClouds.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Singleton.h"
#include "net/AccountManager.h"

void StageMapClouds::Start() {
    speed = engine::Random::Range(kMinSpeed, kMaxSpeed);
    auto* account = engine::Singleton<AccountManager>::Instance();
    end_ = (account && account->ChosenLevelKey() != 1) ? kLevelTwoEnd : kLevelOneEnd;
}

void StageMapClouds::Update() {
    if (isStopped) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    engine::RectData& rect = gameObject()->rect;
    rect.anchoredPosition.x -= speed;
    if (rect.anchoredPosition.x < end_) isStopped = true;
}
