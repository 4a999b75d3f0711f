/*
 * Switches a crystal between its resting, ready, opened and collected looks by playing animator
 * states and showing or hiding parts. Parts that are not set are skipped.
 */
#include "core/CollectableItem.h"

using engine::GameObject;

// Without the effect the message is still shown, as for a bad crystal.
void CollectableItem::CollectCrystal(bool isShowEffect) {
    if (isShowEffect && collectEffect) collectEffect->SetActive(true);
    if (GameObject* message = pickUpMessage.get()) {
        // The message takes the camera's rotation before it appears; with no such camera it keeps
        // its own.
        if (GameObject* camera = GameObject::Find(kCameraName))
            message->transform.SetRotation(camera->transform.rotation());
        message->SetActive(true);
    }
}

void CollectableItem::PlayCrystalReady() {
    if (crystalAnimator) crystalAnimator->Play("Crystal_Ready");
}

void CollectableItem::OpenMagicBox() {
    if (crystalObject) crystalObject->SetActive(true);
    if (crystalBox) crystalBox->SetActive(false);
}

void CollectableItem::ChangeBallToCrystal() {
    if (crystalAnimator) crystalAnimator->Play("Crystal_Normal");
    if (ballEffect) ballEffect->SetActive(false);
    if (crystal) crystal->transform.localScale = {3, 3, 3};
}

// Each reference field has its line here.
void CollectableItem::RemapReferences(const engine::CloneMap& map) {
    map.Remap(crystal);
    map.Remap(crystalBox);
    map.Remap(crystalObject);
    map.Remap(collectEffect);
    map.Remap(ballEffect);
    map.Remap(crystalAnimator);
    map.Remap(pickUpMessage);
    map.Remap(pickUpMessageAnimator);
}
