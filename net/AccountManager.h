#pragma once

#include "telemetry/LogableMonoBahaviour.h"

#include <string>

// The player's account, one per process (reached through engine::Singleton). The identity and
// the current selections live in the stored preferences, so every accessor reads or writes the
// preference store at once.
class AccountManager : public Quorvane::LogableMonoBahaviour {
public:
    // The robot slot of the local player (0 in single-player play).
    int PlayerNumber() const;
    void SetPlayerNumber(int value);
    // 0 male, 1 female.
    int UserGender() const;
    void SetUserGender(int value);
    // The collaboration room; the text "null" when the player is in no room.
    std::string RoomId() const;
    void SetRoomId(const std::string& value);
    // 1 for the first level of the game, 2 for the second; -1 when none is chosen.
    int ChosenLevelKey() const;
    void SetChosenLevelKey(int value);
    // The question being played.
    int ChosenStageId() const;
    void SetChosenStageId(int value);
};
