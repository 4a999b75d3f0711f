#pragma once

#include <string>

// The local databases and their readiness.
struct DBEnum {
    enum class DBType { PLLog = 0, GameDB = 1 };
    enum class DBStatus { NotReady = 0, Ready = 1, Failed = 2 };

    // The member name ("PLLog", "GameDB"); the number for any other value.
    static std::string Name(DBType type) {
        switch (type) {
            case DBType::PLLog: return "PLLog";
            case DBType::GameDB: return "GameDB";
        }
        return std::to_string(static_cast<int>(type));
    }
};
