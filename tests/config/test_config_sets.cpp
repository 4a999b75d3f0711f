/*
 * Checks configuration sets as plain values and through the field table that describes them. A set
 * is built, its searchable fields are listed, single fields are read and written by name, and
 * several sets are held in a manager. Both reading by name and listing depend on the virtual
 * FieldTable(), so two local subclasses extend the inherited table to show that the run-time type
 * decides what is found. Rejected requests show up as a failed result plus an error on the
 * console, which the fixture's ErrorLogged helper looks for.
 */
#include "ConfigTestSupport.h"

#include "config/GameConfigSet.h"
#include "config/GameConfigSetManagerBase.h"

#include <vector>

using GM = GameConfigEnum::GameMode;
using AT = GameConfigEnum::AnalyticsType;
using AP = GameConfigEnum::AndroidAppPlatform;
using Type = GameConfigBaseEnum::GameConfigType;
using Keys = std::vector<std::pair<std::string, Type>>;

namespace {

// Copies the pairs into a vector so that a comparison covers their order as well as their content.
Keys Listed(const GameConfigSearchKeys& keys) { return Keys(keys.begin(), keys.end()); }

// A set type with a free-text field and a field of a type the form does not offer.
class NotedConfigSet : public GameConfigSet {
public:
    // The suffix is part of the member name but not of the search key: the form asks for
    // "serverNote" with Type::CustomString, and the lookup adds "_CustomString" again to find this
    // entry.
    std::string serverNote_CustomString;
    // Registered through Other() below, which keeps it out of the search keys and makes a read by
    // name return nothing.
    int retryCount = 3;

    // The table is built once, on the first call, and starts with the entries of GameConfigSet.
    // That order is what puts the inherited fields ahead of serverNote in the search keys.
    static const GameConfigFieldTable& Fields() {
        using namespace GameConfigFields;
        static const GameConfigFieldTable table = Extend(GameConfigSet::Fields(), {
            Text("serverNote_CustomString", &NotedConfigSet::serverNote_CustomString),
            Other("retryCount"),
        });
        return table;
    }
    // Fields() is static and cannot be overridden, so this virtual function is the way code
    // holding only a base reference reaches this type's table.
    const GameConfigFieldTable& FieldTable() const override { return Fields(); }
};

// The four addresses and names all differ and the enum values are non-zero (1, 2 and 2), so a
// swapped or dropped constructor argument cannot pass for a default.
GameConfigSet Staging() {
    return GameConfigSet("Staging", "https://api.st.test", "https://socket.st.test/socket.io/", "https://log.st.test",
                         AT::Firebase, AP::Amazon, GM::LearningCenter);
}

}  // namespace

using ConfigSetTest = ConfigTest;

// The first four parameters are all strings, so exchanging the socket and log addresses would
// still compile. Only the distinct host names reveal it.
TEST_F(ConfigSetTest, FullConstructorTakesTheSocketAddressThird) {
    GameConfigSet s = Staging();
    EXPECT_EQ(s.gameConfigSetName, "Staging");
    EXPECT_EQ(s.baseURL, "https://api.st.test");
    EXPECT_EQ(s.socketURL, "https://socket.st.test/socket.io/");
    EXPECT_EQ(s.plLogURL, "https://log.st.test");
    EXPECT_EQ(s.analyticsType, AT::Firebase);
    EXPECT_EQ(s.androidAppPlatform, AP::Amazon);
    EXPECT_EQ(s.gameMode, GM::LearningCenter);

    GameConfigSet empty;
    EXPECT_TRUE(empty.gameConfigSetName.empty() && empty.baseURL.empty() && empty.socketURL.empty());
    // The enum members in use run from 0 to 2, none negative, so a sum of 0 means that each one is
    // at its first member: ZUDA, None and GooglePlay.
    EXPECT_EQ(static_cast<int>(empty.gameMode) + static_cast<int>(empty.analyticsType) +
                  static_cast<int>(empty.androidAppPlatform),
              0);
}

// The socket address is the third constructor argument but the last key, because gameMode and
// socketURL belong to the derived type and follow the five base fields.
TEST_F(ConfigSetTest, SearchKeysFollowTheFieldOrderBaseFirst) {
    const Keys expected{{"gameConfigSetName", Type::GameConfigSetName},
                        {"baseURL", Type::String},
                        {"plLogURL", Type::String},
                        {"analyticsType", Type::Enum},
                        {"androidAppPlatform", Type::Enum},
                        {"gameMode", Type::Enum},
                        {"socketURL", Type::String}};
    EXPECT_EQ(Listed(Staging().GetGameConfigSearchKeys()), expected);

    GameConfigSetBase base;
    EXPECT_EQ(Listed(base.GetGameConfigSearchKeys()), Keys(expected.begin(), expected.begin() + 5));
}

// Seven inherited keys plus serverNote make eight. The call goes through a base reference, so a
// lookup bound to the static type would miss the additional key.
TEST_F(ConfigSetTest, SearchKeysComeFromTheRunTimeType) {
    NotedConfigSet noted;
    const GameConfigSetBase& asBase = noted;
    Keys keys = Listed(asBase.GetGameConfigSearchKeys());
    ASSERT_EQ(keys.size(), 8u);  // retryCount is not offered
    EXPECT_EQ(keys[6], (std::pair<std::string, Type>{"socketURL", Type::String}));
    EXPECT_EQ(keys[7], (std::pair<std::string, Type>{"serverNote", Type::CustomString}));
}

// Enum fields travel as their integer value and texts as std::string: Amazon and LearningCenter
// both read as 2, and writing 1 to gameMode gives Kestrin.
TEST_F(ConfigSetTest, ReadsAndWritesFieldsByName) {
    GameConfigSet s = Staging();
    EXPECT_EQ(s.GetFieldValue("gameConfigSetName", Type::GameConfigSetName), GameConfigFieldValue("Staging"));
    EXPECT_EQ(s.GetFieldValue("socketURL", Type::String), GameConfigFieldValue("https://socket.st.test/socket.io/"));
    EXPECT_EQ(s.GetFieldValue("androidAppPlatform", Type::Enum), GameConfigFieldValue(2));
    EXPECT_EQ(s.GetFieldValue("gameMode", Type::Enum), GameConfigFieldValue(2));

    EXPECT_TRUE(s.SetFieldValue("plLogURL", Type::String, std::string("https://log.other.test")));
    EXPECT_TRUE(s.SetFieldValue("analyticsType", Type::Enum, 0));
    EXPECT_TRUE(s.SetFieldValue("gameMode", Type::Enum, 1));
    EXPECT_EQ(s.plLogURL, "https://log.other.test");
    EXPECT_EQ(s.analyticsType, AT::None);
    EXPECT_EQ(s.gameMode, GM::Kestrin);
}

TEST_F(ConfigSetTest, RejectsUnknownFieldsAndValuesOfTheWrongKind) {
    GameConfigSet s = Staging();
    // The copy lets one comparison at the end show that none of the refused writes changed any
    // compared field.
    const GameConfigSet before = s;
    EXPECT_EQ(s.GetFieldValue("serverURL", Type::String), std::nullopt);
    EXPECT_FALSE(s.SetFieldValue("serverURL", Type::String, std::string("x")));
    // Both fields exist here; the writes fail because the value is of the wrong kind, a number for
    // a text field and a member name for an enum field.
    EXPECT_FALSE(s.SetFieldValue("baseURL", Type::String, 3));
    EXPECT_FALSE(s.SetFieldValue("gameMode", Type::Enum, std::string("Kestrin")));
    // A plain field asked for as free text gets the suffix and is not found.
    EXPECT_EQ(s.GetFieldValue("baseURL", Type::CustomString), std::nullopt);
    EXPECT_EQ(s, before);
    EXPECT_TRUE(configtest::ErrorLogged("has no field serverURL"));
    EXPECT_TRUE(configtest::ErrorLogged("has no field baseURL_CustomString"));
}

TEST_F(ConfigSetTest, FreeTextFieldIsReachedThroughItsSearchKey) {
    NotedConfigSet noted;
    GameConfigSetBase& set = noted;
    EXPECT_TRUE(set.SetFieldValue("serverNote", Type::CustomString, std::string("use the lab server")));
    EXPECT_EQ(noted.serverNote_CustomString, "use the lab server");
    EXPECT_EQ(set.GetFieldValue("serverNote", Type::CustomString), GameConfigFieldValue("use the lab server"));
    // Asked for as String, the key is looked up without the suffix, and no field is called plain
    // "serverNote".
    EXPECT_EQ(set.GetFieldValue("serverNote", Type::String), std::nullopt);
    // The base fields of the derived type still work through the same table.
    EXPECT_TRUE(set.SetFieldValue("baseURL", Type::String, std::string("https://api.lab.test")));
    EXPECT_EQ(noted.baseURL, "https://api.lab.test");
    EXPECT_EQ(set.GetFieldValue("retryCount", Type::String), std::nullopt);
}

// Without its suffix the added field has the search key "baseURL", which the inherited table
// already uses. The count therefore stays at 7, and the type remains String, that of the earlier
// entry.
TEST_F(ConfigSetTest, RepeatedSearchKeyKeepsTheFirstField) {
    class Clashing : public GameConfigSet {
    public:
        std::string baseURL_CustomString;
        static const GameConfigFieldTable& Fields() {
            static const GameConfigFieldTable table = GameConfigFields::Extend(
                GameConfigSet::Fields(), {GameConfigFields::Text("baseURL_CustomString", &Clashing::baseURL_CustomString)});
            return table;
        }
        const GameConfigFieldTable& FieldTable() const override { return Fields(); }
    } clashing;
    auto keys = clashing.GetGameConfigSearchKeys();
    EXPECT_EQ(keys.size(), 7u);
    EXPECT_EQ(keys.at("baseURL"), Type::String);
    EXPECT_TRUE(configtest::ErrorLogged("repeats the search key baseURL"));
}

// A name's position equals its enum value, so LearningCenter at index 2 has the value 2. An
// unknown enumeration gives an empty list, and a member of another enumeration, such as Firebase
// in GameMode, gives no value.
TEST_F(ConfigSetTest, EnumerationMemberNamesInValueOrder) {
    EXPECT_EQ(GameConfigEnum::GetMemberNames("AnalyticsType"), (std::vector<std::string>{"None", "Firebase"}));
    EXPECT_EQ(GameConfigEnum::GetMemberNames("AndroidAppPlatform"),
              (std::vector<std::string>{"GooglePlay", "SJ_QQ", "Amazon"}));
    EXPECT_EQ(GameConfigEnum::GetMemberNames("GameMode"), (std::vector<std::string>{"ZUDA", "Kestrin", "LearningCenter"}));
    EXPECT_TRUE(GameConfigEnum::GetMemberNames("LangType").empty());
    EXPECT_EQ(GameConfigEnum::GetMemberValue("GameMode", "LearningCenter"), 2);
    EXPECT_EQ(GameConfigEnum::GetMemberValue("GameMode", "Firebase"), std::nullopt);
}

TEST_F(ConfigSetTest, ManagerBaseKeepsSetsInOrderAndReplacesThem) {
    GameConfigSetManagerBase manager;
    EXPECT_TRUE(manager.GetAllConfigSets().empty());
    GameConfigSet a = Staging(), b = Staging(), c = Staging();
    a.gameConfigSetName = "A";
    b.gameConfigSetName = "B";
    c.gameConfigSetName = "C";
    manager.SetAllGameConfigSets({a, b});
    // The second call replaces the whole list instead of appending: after {A, B} and then {C, A}
    // two sets remain, C first.
    manager.SetAllGameConfigSets({c, a});
    ASSERT_EQ(manager.GetAllConfigSets().size(), 2u);
    EXPECT_EQ(manager.GetAllConfigSets()[0].gameConfigSetName, "C");
    EXPECT_EQ(manager.GetAllConfigSets()[1].gameConfigSetName, "A");
    // B is no longer in the list at this point, so the production set is held independently of it.
    manager.SetProductionGameConfigSet(b);
    EXPECT_EQ(manager.GetProductionConfigSet(), b);
    EXPECT_EQ(manager.GetEmptyConfigSets(), GameConfigSet());
}
