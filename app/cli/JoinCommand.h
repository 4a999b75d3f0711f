#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// `velmora-cli join`: one player of a collaborative game, headless. It connects to the
// collaboration server, logs in with a token, accepts the teacher's invitation, and when the
// room starts a question it places that question's program in its main panel and sends it;
// the shared run plays all robots, and one JSON line reports every robot's final tile and facing.
// A game it may come back into (after a restart) is reconnected to, as a player taps the offer;
// an observer sends nothing and reports the runs it watches.
struct JoinOptions {
    std::string socketUrl;                 // "http://host:port/socket.io/"
    std::string token;                     // the account's token
    int userId = 0;                        // the account id the server knows the player by
    std::string displayName = "Player";
    std::vector<int> questions;            // question ids the teacher may start, in order
    std::vector<std::string> stageFiles;   // their stage definitions
    std::vector<std::string> programs;     // their main panels in the command notation
    double maxSeconds = 300;               // real seconds the whole session may take
    std::string sendAfterFile;             // when set, each program waits in the panel until this file exists
    std::string notesFile;                 // when set, what the player does is also appended here at once
    bool pressStart = false;               // press the older level map's host start button once in the room
};

// Returns 0 when every question was played (or the room ended the game), the bad-input status
// for wrong options, the game-failed status when a stage could not be set up or time ran out.
int JoinRoomAndPlay(const JoinOptions& options, std::ostream& out, std::ostream& err);
