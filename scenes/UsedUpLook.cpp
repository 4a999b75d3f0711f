/*
 * Sets a palette entry's opacity from its remaining count on each frame, through a CanvasGroup it
 * adds when missing.
 */
#include "scenes/UsedUpLook.h"

#include "editor/ActionBlocks.h"
#include "engine/GameObject.h"
#include "engine/UICanvas.h"

void UsedUpLook::Refresh() {
    auto* block = GetComponent<ActionBlocks>();
    if (!block) return;
    auto* group = GetComponent<engine::CanvasGroup>();
    if (!group) group = gameObject()->AddComponent<engine::CanvasGroup>();
    // Exactly 0 fades the entry; other values, negative ones included, show it fully.
    group->alpha = block->countLimit == 0 ? kFadedAlpha : 1.0f;
}
