#pragma once

// One palette entry of a stage: a block the player may use and how many of it.
struct CommandsAvailable {
    int commandId = 0;  // a CommandActions value
    int limit = 0;      // -1 = no limit
};
