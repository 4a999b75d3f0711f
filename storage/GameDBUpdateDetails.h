#pragma once

#include <string>
#include <vector>

// The update scripts of the game database, in order: the script at index i takes the
// database from schema version i to i + 1.
struct GameDBUpdateDetails {
    static inline const std::vector<std::string> GameDBUpdateSQLFileNameList = {"update_from_0_to_1.sql",
                                                                                "update_from_1_to_2.sql"};
};
