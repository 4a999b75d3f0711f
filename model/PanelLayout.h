#pragma once

// How the command panels are laid out, in units of the 1920 x 1080 reference canvas, and how the
// main panel scrolls to the block that runs. The editor lays the panels out with these numbers,
// the game scene builds the main panel's window with them, and the solver counts the frames the
// runner spends scrolling from them.
namespace panellayout {

inline constexpr float kBlockHeight = 100;         // every block but a Loop or an If
inline constexpr float kTopLevelGap = 12;          // between the blocks of a panel
inline constexpr float kPanelBottomPadding = 125;  // below a panel's last block
inline constexpr float kNestedGap = 8;             // between the blocks inside a Loop or If
inline constexpr float kContainerPadding = 175;    // a Loop's or If's height beyond its blocks
inline constexpr float kMainPanelViewportHeight = 850;  // the main panel's visible window

inline constexpr float kScrollStep = 0.02f;      // auto-scroll per frame
inline constexpr float kScrollMaskShare = 0.25f; // share of the window kept clear above and below

}  // namespace panellayout
