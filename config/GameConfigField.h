#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class GameConfigSetBase;

// The value of one field of a configuration set: the text of a string field,
// the integer value of an enumeration field.
using GameConfigFieldValue = std::variant<std::string, int>;

// What a field stores. Fields of kind Other are listed for completeness and never offered to the form.
enum class GameConfigFieldKind { String, Enum, Other };

// One public field of a set type: its name, what it stores, and how to reach it.
struct GameConfigField {
    std::string name;
    GameConfigFieldKind kind = GameConfigFieldKind::Other;
    std::string enumName;  // Enum fields: the enumeration of GameConfigEnum that types the field
    std::function<GameConfigFieldValue(const GameConfigSetBase&)> get;
    std::function<void(GameConfigSetBase&, const GameConfigFieldValue&)> set;  // the value is already of the field's kind
};

// The fields of a set type in declared order, those of its base types first.
using GameConfigFieldTable = std::vector<GameConfigField>;

namespace GameConfigFields {

// A string member of Set.
template <class Set>
GameConfigField Text(std::string name, std::string Set::*member) {
    return GameConfigField{
        std::move(name), GameConfigFieldKind::String, "",
        [member](const GameConfigSetBase& s) { return GameConfigFieldValue(static_cast<const Set&>(s).*member); },
        [member](GameConfigSetBase& s, const GameConfigFieldValue& v) {
            static_cast<Set&>(s).*member = std::get<std::string>(v);
        }};
}

// An enumeration member of Set, typed by the enumeration enumName of GameConfigEnum.
template <class Set, class E>
GameConfigField Enumeration(std::string name, std::string enumName, E Set::*member) {
    return GameConfigField{
        std::move(name), GameConfigFieldKind::Enum, std::move(enumName),
        [member](const GameConfigSetBase& s) {
            return GameConfigFieldValue(static_cast<int>(static_cast<const Set&>(s).*member));
        },
        [member](GameConfigSetBase& s, const GameConfigFieldValue& v) {
            static_cast<Set&>(s).*member = static_cast<E>(std::get<int>(v));
        }};
}

// A member of any other type: skipped by the search keys, not readable by name.
inline GameConfigField Other(std::string name) { return GameConfigField{std::move(name), GameConfigFieldKind::Other, "", {}, {}}; }

// The table of a derived type: its base type's fields, then its own.
inline GameConfigFieldTable Extend(const GameConfigFieldTable& base, std::initializer_list<GameConfigField> own) {
    GameConfigFieldTable table = base;
    table.insert(table.end(), own.begin(), own.end());
    return table;
}

}  // namespace GameConfigFields
