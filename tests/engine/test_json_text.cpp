/*
 * Checks the reading of JSON text from outside: broken, too large a number or too deeply nested
 * input gives a discarded document or a described fault, not an exception. Accepted text must
 * build the same document as the nlohmann parser. Further tests cover dropping deep values instead
 * of refusing the text, and reading members with a fallback when they are missing or of another
 * kind.
 */
#include "engine/JsonText.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

// Wraps inner in the given number of arrays: two levels give [[1]].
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
        // The text shown on failure is cut to 40 characters, since one case is over 400000
        // characters long.
        ASSERT_NO_THROW(document = engine::ParseJsonText<Json>(c.text)) << c.text.substr(0, 40);
        EXPECT_EQ(!document.is_discarded(), c.read) << c.text.substr(0, 40);
    }
    EXPECT_EQ(engine::ParseJsonText<Json>(R"({"a":[1,{"b":2}],"c":"d"})").dump(), R"({"a":[1,{"b":2}],"c":"d"})");
    // The second argument replaces the default limit and is inclusive: three levels pass a limit
    // of 3, four do not.
    EXPECT_FALSE(engine::ParseJsonText<nlohmann::json>(Nested(3), 3).is_discarded()) << "a depth of its own";
    EXPECT_TRUE(engine::ParseJsonText<nlohmann::json>(Nested(4), 3).is_discarded());
}

// Documents of every shape are built as the library's own parser builds them; wide objects
// (the shape that made the depth check quadratic) keep their order and their last values.
TEST(JsonTextTest, WideObjectsAndRepeatedKeysAreBuiltAsTheLibraryBuildsThem) {
    // Holds k0 to k49999 and then k0 once more with -1. The repeat must replace the value without
    // adding a member or moving the key, so the size stays 50000 and k0 comes first.
    std::string wide = "{";
    for (int i = 0; i < 50000; ++i) wide += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    wide += ",\"k0\":-1}";  // repeated past the point where members are indexed
    const std::string texts[] = {
        R"({"a":1,"b":2,"a":3})",
        R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"k10":10,"k11":11,"k12":12,"k13":13,"k14":14,"k15":15,"k16":16,"k17":17,"k3":-3,"k17":-17})",
        R"({"x":{"y":[1,2,{"z":null}],"w":"s"},"v":[true,false,1.5,-2,18446744073709551615]})",
        R"([{"a":1,"a":{"b":2}},[],{}])",
        R"("just a string")",
    };
    for (const std::string& text : texts) {
        const auto ordered = engine::ParseJsonText<nlohmann::ordered_json>(text);
        EXPECT_EQ(ordered, nlohmann::ordered_json::parse(text)) << text.substr(0, 40);
        // Comparing the dumped text as well catches members that are equal but stand in another
        // order.
        EXPECT_EQ(ordered.dump(), nlohmann::ordered_json::parse(text).dump()) << "member order, " << text.substr(0, 40);
        EXPECT_EQ(engine::ParseJsonText<nlohmann::json>(text), nlohmann::json::parse(text)) << text.substr(0, 40);
    }
    // The library's own parser takes minutes here; the members are checked one by one instead.
    const auto document = engine::ParseJsonText<nlohmann::ordered_json>(wide);
    ASSERT_EQ(document.size(), 50000u);
    int i = 0;
    for (const auto& [key, value] : document.items()) {
        ASSERT_EQ(key, "k" + std::to_string(i));
        ASSERT_EQ(value, i ? i : -1);
        ++i;
    }
}

TEST(JsonTextTest, AFaultSaysWhatAndWhere) {
    struct Case {
        std::string text;
        engine::JsonTextFault::Kind kind;
        int line;
        const char* words;
    };
    const Case cases[] = {
        {"{\n  \"a\": x}", engine::JsonTextFault::Kind::Syntax, 2, "syntax error"},
        {"[1,\n2,\n\n", engine::JsonTextFault::Kind::Syntax, 4, "syntax error"},
        {"[1e999]", engine::JsonTextFault::Kind::Syntax, 0, "number overflow"},
        {Nested(engine::kMaxJsonTextDepth + 1), engine::JsonTextFault::Kind::TooDeep, 0, "deeper than 64"},
        {"[\"" + std::string(5000, 'x'), engine::JsonTextFault::Kind::Syntax, 1, "syntax error"},
        {"{}", engine::JsonTextFault::Kind::None, 0, ""},
    };
    for (const Case& c : cases) {
        // A new fault for each case keeps the kind, line or message of the last one from being
        // taken for this one's.
        engine::JsonTextFault fault;
        const auto document = engine::ParseJsonText<nlohmann::ordered_json>(c.text, engine::kMaxJsonTextDepth, &fault);
        EXPECT_EQ(document.is_discarded(), c.kind != engine::JsonTextFault::Kind::None) << c.text.substr(0, 20);
        EXPECT_EQ(fault.kind, c.kind) << c.text.substr(0, 20);
        EXPECT_EQ(fault.line, c.line) << c.text.substr(0, 20);
        // A column is expected only together with a line.
        if (c.line) {
            EXPECT_GT(fault.column, 0) << c.text.substr(0, 20);
        }
        EXPECT_NE(fault.message.find(c.words), std::string::npos) << fault.message;
        EXPECT_LE(fault.message.size(), 203u) << "the quoted text is shortened";
        EXPECT_EQ(fault.message.find("[json.exception"), std::string::npos) << fault.message;
    }
}

TEST(JsonTextTest, DroppingLeavesOutOnlyTheDeepValues) {
    // With a limit of 2 the outer object is level 1 and its direct arrays and objects are level 2.
    // Containers inside those are level 3 and go: "b" keeps 2 and 4 but loses [[3]], and "c" loses
    // the member "d" with its key, even though that object is empty.
    const auto document = engine::ParseJsonText<nlohmann::ordered_json>(
        R"({"a":1,"deep":[[[1,{"x":[2]}]]],"b":[2,[[3]],4],"c":{"d":{}}})", 2, nullptr, engine::JsonDeepPolicy::Drop);
    EXPECT_EQ(document.dump(), R"({"a":1,"deep":[],"b":[2,4],"c":{}})");
}

TEST(JsonTextTest, MembersAreReadOnlyWhenTheyHoldTheirKind) {
    const auto object = nlohmann::ordered_json::parse(R"({"n":7,"x":2.5,"s":"hi","b":true,"big":12345678901})");
    // The type of the fallback decides what is asked for, so the same member 7 reads as an
    // integer, as 7.0, or not at all when a string or boolean is wanted.
    EXPECT_EQ(engine::JsonMemberOr(object, "n", -1), 7);
    EXPECT_EQ(engine::JsonMemberOr(object, "x", -1), -1) << "a fraction is no integer";
    EXPECT_DOUBLE_EQ(engine::JsonMemberOr(object, "n", 0.0), 7.0);
    EXPECT_EQ(engine::JsonMemberOr(object, "s", std::string("none")), "hi");
    EXPECT_EQ(engine::JsonMemberOr(object, "n", std::string("none")), "none");
    EXPECT_TRUE(engine::JsonMemberOr(object, "b", false));
    EXPECT_FALSE(engine::JsonMemberOr(object, "n", false)) << "a number is no boolean";
    // The type is given outright because a fallback of 0 would ask for int, and 12345678901 does
    // not fit into 32 bits.
    EXPECT_EQ(engine::JsonMemberOr<int64_t>(object, "big", 0), 12345678901);
    EXPECT_EQ(engine::JsonMemberOr(object, "missing", 3), 3);
    EXPECT_EQ(engine::JsonMemberOr(nlohmann::ordered_json::array({1}), "n", 3), 3) << "no object";
}

TEST(JsonTextTest, FlagsAreTrueOrANumberOtherThanZero) {
    // The string "true" is no flag, and a missing key counts as false; 0.5 counts as true, so the
    // number must not be cut to an integer first.
    const auto object = nlohmann::ordered_json::parse(R"({"t":true,"f":false,"one":1,"zero":0,"half":0.5,"s":"true"})");
    for (const char* key : {"t", "one", "half"}) EXPECT_TRUE(engine::JsonFlag(object, key)) << key;
    for (const char* key : {"f", "zero", "s", "missing"}) EXPECT_FALSE(engine::JsonFlag(object, key)) << key;
}

}  // namespace
