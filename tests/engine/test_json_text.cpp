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

}  // namespace
