#pragma once

#include "config/GameConfigEnum.h"
#include "config/GameConfigField.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Search key -> how the form shows the field, in the order of the set type's fields.
using GameConfigSearchKeys = nlohmann::ordered_map<std::string, GameConfigBaseEnum::GameConfigType>;

// The part of a configuration set that every build has. All fields are public: the configuration
// form reads and writes them by name through the field table of the set's run-time type.
class GameConfigSetBase {
public:
    std::string gameConfigSetName;
    std::string baseURL;   // API server root, no trailing slash
    std::string plLogURL;  // event-log server root
    GameConfigEnum::AnalyticsType analyticsType = GameConfigEnum::AnalyticsType::None;
    GameConfigEnum::AndroidAppPlatform androidAppPlatform = GameConfigEnum::AndroidAppPlatform::GooglePlay;

    GameConfigSetBase() = default;
    GameConfigSetBase(const GameConfigSetBase&) = default;
    GameConfigSetBase& operator=(const GameConfigSetBase&) = default;
    virtual ~GameConfigSetBase() = default;

    // The fields of this type in declared order.
    static const GameConfigFieldTable& Fields();
    // The fields of the run-time type; every derived set type overrides this with its own table.
    virtual const GameConfigFieldTable& FieldTable() const { return Fields(); }

    GameConfigSearchKeys GetGameConfigSearchKeys() const;
    // Reads the field fieldName (for CustomString: fieldName + "_CustomString"); none when there is no such field.
    std::optional<GameConfigFieldValue> GetFieldValue(const std::string& fieldName,
                                                      GameConfigBaseEnum::GameConfigType type) const;
    // Writes the field; false (and nothing changes) when there is no such field or the value is of the wrong kind.
    bool SetFieldValue(const std::string& fieldName, GameConfigBaseEnum::GameConfigType type,
                       const GameConfigFieldValue& value);

    bool operator==(const GameConfigSetBase&) const = default;

private:
    const GameConfigField* FindField(const std::string& fieldName, GameConfigBaseEnum::GameConfigType type,
                                     std::string& resolvedName) const;
};
