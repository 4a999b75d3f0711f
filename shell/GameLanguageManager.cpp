#include "shell/GameLanguageManager.h"

#include "model/GameDataCtx.h"

std::vector<std::string> GameLanguageManager::Keys(bool singlePlayer) {
    return {"NORTH", "SOUTH", "WEST", "EAST", "FORWARD", "TURN_LEFT", "TURN_RIGHT", "JUMP", "STOP", "COLLECT",
            "LOOP", "MOVE", "TRY_AGAIN", "RESULT", singlePlayer ? "LEAVE_THE_GAME_SINGLE" : "LEAVE_THE_GAME",
            "RESUME", "LEAVE", "WAITING_FOR_MEMBERS_TO_JOIN", "ARRANGE_MY_MOVES", "RUN", "RUN", "STOP", "START",
            "GOOD_CRYSTAL", "CAN_GO_LEFT", "CAN_GO_RIGHT", "CANT_GO_FORWARD", "PAUSED", "WAIT_FOR_NEXT_TURN",
            "GIVE_SOME_HINTS", "HELP_YOUR_TEAMMATE", "REACH_THE_GOAL", "RESULT", "MISSION", "MISSION_SUCCESS",
            "GOOD_JOB_ESCAPE_PLANET", "WAITING_FOR_TEAMMATES", "READY", "READY", "READY", "READY", "MOVE", "MOVE"};
}

std::vector<std::string> GameLanguageManager::LabelKeys() const { return Keys(GameDataCtx::isSinglePlayer); }
