/*
 * Builds a set from its seven values and extends the base type's field table with gameMode and
 * socketURL, so that access by name reaches all seven.
 */
#include "config/GameConfigSet.h"

GameConfigSet::GameConfigSet(std::string gameConfigSetName_, std::string baseURL_, std::string socketURL_,
                             std::string plLogURL_, GameConfigEnum::AnalyticsType analyticsType_,
                             GameConfigEnum::AndroidAppPlatform androidAppPlatform_, GameConfigEnum::GameMode gameMode_) {
    // Assigned in the body because a constructor's initialiser list cannot name inherited members.
    gameConfigSetName = std::move(gameConfigSetName_);
    baseURL = std::move(baseURL_);
    socketURL = std::move(socketURL_);
    plLogURL = std::move(plLogURL_);
    analyticsType = analyticsType_;
    androidAppPlatform = androidAppPlatform_;
    gameMode = gameMode_;
}

const GameConfigFieldTable& GameConfigSet::Fields() {
    using namespace GameConfigFields;
    static const GameConfigFieldTable table = Extend(GameConfigSetBase::Fields(), {
        Enumeration("gameMode", "GameMode", &GameConfigSet::gameMode),
        Text("socketURL", &GameConfigSet::socketURL),
    });
    return table;
}
