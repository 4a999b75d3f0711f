/*
 * Gives access to a set's members by name, through a table of entries that each carry a getter and
 * a setter. GetGameConfigSearchKeys walks the table and yields the keys and kinds for the form;
 * GetFieldValue and SetFieldValue take a name and a kind, and FindField turns them into a table
 * entry. A failed lookup is logged and answered with none or false, not thrown.
 */
#include "config/GameConfigSetBase.h"

#include "config/FrameworkConstant.h"
#include "engine/Debug.h"

using GameConfigType = GameConfigBaseEnum::GameConfigType;

const GameConfigFieldTable& GameConfigSetBase::Fields() {
    using namespace GameConfigFields;
    static const GameConfigFieldTable table{
        Text("gameConfigSetName", &GameConfigSetBase::gameConfigSetName),
        Text("baseURL", &GameConfigSetBase::baseURL),
        Text("plLogURL", &GameConfigSetBase::plLogURL),
        Enumeration("analyticsType", "AnalyticsType", &GameConfigSetBase::analyticsType),
        Enumeration("androidAppPlatform", "AndroidAppPlatform", &GameConfigSetBase::androidAppPlatform),
    };
    return table;
}

namespace {
// Removes every occurrence, searching again from the same position because the text behind it has
// moved up: "Notice_CustomString" gives "Notice". The suffix must not be empty, or the search
// would match forever.
std::string WithoutSuffix(std::string name, const std::string& suffix) {
    for (auto pos = name.find(suffix); pos != std::string::npos; pos = name.find(suffix, pos)) name.erase(pos, suffix.size());
    return name;
}
}  // namespace

GameConfigSearchKeys GameConfigSetBase::GetGameConfigSearchKeys() const {
    const std::string& suffix = FrameworkConstant::GameConfigCustomStringSuffix;
    GameConfigSearchKeys keys;
    // FieldTable is virtual, so a GameConfigSet also lists gameMode and socketURL.
    for (const auto& field : FieldTable()) {
        std::string key = field.name;
        GameConfigType type;
        if (field.kind == GameConfigFieldKind::String) {
            // The set's name is a text as well, so it has to be picked out before the general
            // String case.
            if (field.name == FrameworkConstant::GameConfigSetNameFieldName) {
                type = GameConfigType::GameConfigSetName;
            } else if (field.name.find(suffix) != std::string::npos) {
                key = WithoutSuffix(field.name, suffix);
                type = GameConfigType::CustomString;
            } else {
                type = GameConfigType::String;
            }
        } else if (field.kind == GameConfigFieldKind::Enum) {
            type = GameConfigType::Enum;
        } else {
            continue;
        }
        // emplace keeps an existing key and reports false: fields "Notice" and
        // "Notice_CustomString" both give "Notice", and the earlier one stays.
        if (!keys.emplace(key, std::move(type)).second) {
            engine::Debug::LogError("[GameConfigSetBase] Field " + field.name + " repeats the search key " + key +
                                    "; only the first field of that key is offered.");
        }
    }
    return keys;
}

// resolvedName is filled even when nothing is found. The pointer leads into the type's static
// table, so callers must not free it.
const GameConfigField* GameConfigSetBase::FindField(const std::string& fieldName, GameConfigType type,
                                                    std::string& resolvedName) const {
    resolvedName = fieldName;
    if (type == GameConfigType::CustomString) resolvedName += FrameworkConstant::GameConfigCustomStringSuffix;
    for (const auto& field : FieldTable()) {
        // Entries made by Other have empty get and set functions, and calling one would throw, so
        // they count as not found.
        if (field.name == resolvedName && field.kind != GameConfigFieldKind::Other) return &field;
    }
    engine::Debug::LogError("[GameConfigSetBase] The set " + gameConfigSetName + " has no field " + resolvedName + ".");
    return nullptr;
}

std::optional<GameConfigFieldValue> GameConfigSetBase::GetFieldValue(const std::string& fieldName,
                                                                     GameConfigType type) const {
    std::string name;
    const GameConfigField* field = FindField(fieldName, type, name);
    if (!field) return std::nullopt;
    return field->get(*this);
}

bool GameConfigSetBase::SetFieldValue(const std::string& fieldName, GameConfigType type,
                                      const GameConfigFieldValue& value) {
    std::string name;
    const GameConfigField* field = FindField(fieldName, type, name);
    if (!field) return false;
    // Checked before the setter runs, because its std::get would throw on the wrong alternative.
    // An integer is not compared with the enumeration's members.
    bool fits = field->kind == GameConfigFieldKind::String ? std::holds_alternative<std::string>(value)
                                                           : std::holds_alternative<int>(value);
    if (!fits) {
        engine::Debug::LogError("[GameConfigSetBase] The field " + name + " takes " +
                                (field->kind == GameConfigFieldKind::String ? "a text" : "an enumeration value") + ".");
        return false;
    }
    field->set(*this, value);
    return true;
}
