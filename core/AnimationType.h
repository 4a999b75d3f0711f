#pragma once

// The robot's animations; the state played is "boy_" or "girl_" followed by the lower-case name.
enum class AnimationType : int { Idle = 0, Walk = 1, Jump = 2, Turn = 3, Take = 4, Win = 5, Lose = 6 };
