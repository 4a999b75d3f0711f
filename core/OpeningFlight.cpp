/*
 * Decides whether the opening flight plays, from the level key and two fixed lists of question
 * ids.
 */
#include "core/OpeningFlight.h"

#include <algorithm>
#include <array>

namespace {
constexpr std::array kLevelOneTutorialStages{42, 50, 86, 87, 97, 98, 102, 105, 119};
constexpr std::array kLevelTwoTutorialStages{107, 155, 156, 157, 161, 163, 164, 181, 182, 206};

template <class List>
bool Contains(const List& list, int id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}
}  // namespace

bool OpeningFlight::IsNeeded(int levelKey, int questionId, bool isSinglePlayer) {
    if (!isSinglePlayer) return false;
    // Each list counts for its own key: question 42 skips the flight at key 1 but not at key 2.
    if (levelKey == 1) return !Contains(kLevelOneTutorialStages, questionId);
    if (levelKey == 2) return !Contains(kLevelTwoTutorialStages, questionId);
    return true;
}
