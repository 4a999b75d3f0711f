#pragma once

#include "config/GameConfigSetBase.h"

// One environment of this build: the common fields, then the edition and the collaboration socket server.
class GameConfigSet : public GameConfigSetBase {
public:
    GameConfigEnum::GameMode gameMode = GameConfigEnum::GameMode::ZUDA;
    std::string socketURL;  // full address, ending in "/socket.io/"

    GameConfigSet() = default;
    GameConfigSet(std::string gameConfigSetName, std::string baseURL, std::string socketURL, std::string plLogURL,
                  GameConfigEnum::AnalyticsType analyticsType, GameConfigEnum::AndroidAppPlatform androidAppPlatform,
                  GameConfigEnum::GameMode gameMode);

    static const GameConfigFieldTable& Fields();
    const GameConfigFieldTable& FieldTable() const override { return Fields(); }

    bool operator==(const GameConfigSet&) const = default;
};
