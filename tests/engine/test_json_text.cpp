#include "engine/JsonText.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Nested(int levels, const std::string& inner = "1") {
    return std::string(levels, '[') + inner + std::string(levels, ']');
}

TEST(JsonTextTest, OutsideTextIsReadOrRefusedWithoutThrowing) {
    using Json = nlohmann::ordered_json;
    struct Case {
        std::string text;
        bool read;
    };
    const Case cases[] = {
        {R"({"a":[1,{"b":2}],"c":"d"})", true},
        {Nested(engine::kMaxJsonTextDepth), true},
        {Nested(engine::kMaxJsonTextDepth + 1), false},
        {R"({"a":)" + Nested(200000) + R"(,"b":1})", false},  // would exhaust the stack when copied
        {"{\"a\":1", false},
        {"", false},
        {"42000000000002e00349642", false},  // beyond any number type
        {"[1] trailing", false},
    };
    for (const Case& c : cases) {
        Json document;
        ASSERT_NO_THROW(document = engine::ParseJsonText<Json>(c.text)) << c.text.substr(0, 40);
        EXPECT_EQ(!document.is_discarded(), c.read) << c.text.substr(0, 40);
    }
    EXPECT_EQ(engine::ParseJsonText<Json>(R"({"a":[1,{"b":2}],"c":"d"})").dump(), R"({"a":[1,{"b":2}],"c":"d"})");
    EXPECT_FALSE(engine::ParseJsonText<nlohmann::json>(Nested(3), 3).is_discarded()) << "a depth of its own";
    EXPECT_TRUE(engine::ParseJsonText<nlohmann::json>(Nested(4), 3).is_discarded());
}

TEST(JsonTextTest, MembersAreReadOnlyWhenTheyHoldTheirKind) {
    const auto object = nlohmann::ordered_json::parse(R"({"n":7,"x":2.5,"s":"hi","b":true,"big":12345678901})");
    EXPECT_EQ(engine::JsonMemberOr(object, "n", -1), 7);
    EXPECT_EQ(engine::JsonMemberOr(object, "x", -1), -1) << "a fraction is no integer";
    EXPECT_DOUBLE_EQ(engine::JsonMemberOr(object, "n", 0.0), 7.0);
    EXPECT_EQ(engine::JsonMemberOr(object, "s", std::string("none")), "hi");
    EXPECT_EQ(engine::JsonMemberOr(object, "n", std::string("none")), "none");
    EXPECT_TRUE(engine::JsonMemberOr(object, "b", false));
    EXPECT_FALSE(engine::JsonMemberOr(object, "n", false)) << "a number is no boolean";
    EXPECT_EQ(engine::JsonMemberOr<int64_t>(object, "big", 0), 12345678901);
    EXPECT_EQ(engine::JsonMemberOr(object, "missing", 3), 3);
    EXPECT_EQ(engine::JsonMemberOr(nlohmann::ordered_json::array({1}), "n", 3), 3) << "no object";
}

TEST(JsonTextTest, FlagsAreTrueOrANumberOtherThanZero) {
    const auto object = nlohmann::ordered_json::parse(R"({"t":true,"f":false,"one":1,"zero":0,"half":0.5,"s":"true"})");
    for (const char* key : {"t", "one", "half"}) EXPECT_TRUE(engine::JsonFlag(object, key)) << key;
    for (const char* key : {"f", "zero", "s", "missing"}) EXPECT_FALSE(engine::JsonFlag(object, key)) << key;
}

}  // namespace
