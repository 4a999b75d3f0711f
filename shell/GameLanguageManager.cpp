/*
 * Supplies the game scene's localization keys, which the base class pairs with the labels by
 * position.
 */
#include "shell/GameLanguageManager.h"

#include "model/GameDataCtx.h"
#include "shell/WordKeys.h"

std::vector<std::string> GameLanguageManager::Keys(bool singlePlayer) {
    using K = WordKeys;
    // Entry i fills label i, so repeated keys such as Ready serve separate labels and must stay.
    // Both leave questions share index 14, which keeps the later positions equal in both modes.
    return {K::North, K::South, K::West, K::East, K::Forward, K::TurnLeft, K::TurnRight, K::Jump, K::Stop,
            K::Collect, K::Loop, K::Move, K::TryAgain, K::Result,
            singlePlayer ? K::LeaveTheGameSingle : K::LeaveTheGame, K::Resume, K::Leave, K::WaitingForMembersToJoin,
            K::ArrangeMyMoves, K::Run, K::Run, K::Stop, K::Start, K::GoodCrystal, K::CanGoLeft, K::CanGoRight,
            K::CantGoForward, K::Paused, K::WaitForNextTurn, K::GiveSomeHints, K::HelpYourTeammate, K::ReachTheGoal,
            K::Result, K::Mission, K::MissionSuccess, K::GoodJobEscapePlanet, K::WaitingForTeammates, K::Ready,
            K::Ready, K::Ready, K::Ready, K::Move, K::Move};
}

std::vector<std::string> GameLanguageManager::LabelKeys() const { return Keys(GameDataCtx::isSinglePlayer); }
