#pragma once

// The conditions under which no block may be taken or moved, whatever the block: a program
// runs, a loop-count or if-condition list is open, the pause / leave panel is open, the
// collaboration layer shows its reconnecting panel, pause overlay or observer view, or the
// tutorial's text panel covers the screen.
class EditingGate {
public:
    static bool IsEditingOpen();
    // Only the tutorial text panel's overlay.
    static bool IsTutorialOverlayShown();
};
