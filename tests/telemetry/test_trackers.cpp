// Tracker names and parameter values as the event log and analytics receive them.
#include "telemetry/PLLogManager.h"
#include "telemetry/TrackerInfo.h"

#include <gtest/gtest.h>

#include <set>

using Trackers = TrackerHelper::Trackers;

TEST(Trackers, EachValueIsNamedByItsMemberAndNamesAreDistinct) {
    EXPECT_EQ(TrackerHelper::Name(Trackers::tap_login), "tap_login");
    EXPECT_EQ(TrackerHelper::Name(Trackers::tap_game_dragged_cmd), "tap_game_dragged_cmd");
    // Pins the number as well as the name, so a member inserted or moved ahead of this one is
    // noticed.
    EXPECT_EQ(static_cast<int>(Trackers::trigger_game_collect_item), 30);
    EXPECT_EQ(TrackerHelper::Name(Trackers::trigger_game_collect_item), "trigger_game_collect_item");
    EXPECT_EQ(TrackerHelper::Name(Trackers::tap_tnp_close), "tap_tnp_close");
    // Valid values run from 0 to 37; 38 is the first one past the end and gives an empty name
    // instead of failing.
    EXPECT_EQ(TrackerHelper::Name(static_cast<Trackers>(38)), "");
    std::set<std::string> names;
    for (int i = 0; i < TrackerHelper::TrackerCount; ++i) names.insert(TrackerHelper::Name(static_cast<Trackers>(i)));
    // A set drops duplicates, so reaching 38 proves that no two trackers share a name.
    EXPECT_EQ(names.size(), 38u);
}

TEST(Trackers, ParametersCarryTheirOneValueAsText) {
    TrackerParameter none("x", "");
    // Clearing the text leaves a parameter with no value at all, for which ValueText must give
    // nullopt and not empty text.
    none.stringValue.reset();
    struct Case {
        TrackerParameter parameter;
        std::optional<std::string> text;
    };
    // Numbers are written in short form: 0.5 gives "0.5", where std::to_string would give
    // "0.500000".
    for (const Case& c : {Case{TrackerParameter("on_off", "off"), "off"}, Case{TrackerParameter("n", std::int64_t{-7}), "-7"},
                          Case{TrackerParameter("d", 0.5), "0.5"}, Case{none, std::nullopt}})
        EXPECT_EQ(c.parameter.ValueText(), c.text) << c.parameter.name;
}

TEST(Trackers, ParameterNamesThatMayCarryPrivateValuesAreRecognised) {
    // The names mix capitals, underscores and joined words, while the second list holds ordinary
    // names that must stay usable.
    for (const char* name : {"password", "userToken", "Nickname", "email_address", "login_username"})
        EXPECT_TRUE(PLLogManager::IsPrivateParameterName(name)) << name;
    for (const char* name : {"on_off", "language", "cmd_type", "panel_type", "item_type"})
        EXPECT_FALSE(PLLogManager::IsPrivateParameterName(name)) << name;
}
