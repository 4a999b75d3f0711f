/*
 * Checks how Socket.IO packets and the Engine.IO packets around them are read and written, and how
 * long the client waits between reconnection attempts. Incoming text passes through two layers:
 * ParseEnginePacket takes off the outer type digit, and a message's remaining data is what
 * ParsePacket reads. Parsing reports bad input through an empty result, for Socket.IO packets and
 * handshakes with a reason, so that hostile text cannot throw into the caller. The backoff gets
 * its random draw as an argument, which makes its delays exact enough to test.
 */
#include "platform/SocketIoBackoff.h"
#include "platform/SocketIoPacket.h"

#include <gtest/gtest.h>

using namespace platform::socketio;

TEST(SocketIoPacket, ParsesTheFormsTheServerSends) {
    // Pairs a text with the fields it must yield. "2/room,17["ask"]" splits into type 2, namespace
    // "/room" up to the comma, id 17 and the JSON array; "312["ok",2]" has no namespace, so "/" is
    // filled in and the digits after the 3 are the id 12.
    struct Case {
        const char* text;
        PacketType type;
        const char* nsp;
        std::optional<std::uint64_t> id;
        const char* data;  // JSON, "" for none
    } cases[] = {
        {"0{\"sid\":\"abc\"}", PacketType::Connect, "/", std::nullopt, "{\"sid\":\"abc\"}"},
        {"0/room,{\"sid\":\"x\"}", PacketType::Connect, "/room", std::nullopt, "{\"sid\":\"x\"}"},
        {"1", PacketType::Disconnect, "/", std::nullopt, ""},
        {"1/room,", PacketType::Disconnect, "/room", std::nullopt, ""},
        {"2[\"hello\",1,{\"a\":[true,null]}]", PacketType::Event, "/", std::nullopt, "[\"hello\",1,{\"a\":[true,null]}]"},
        {"2/room,17[\"ask\"]", PacketType::Event, "/room", 17, "[\"ask\"]"},
        {"312[\"ok\",2]", PacketType::Ack, "/", 12, "[\"ok\",2]"},
        {"30[]", PacketType::Ack, "/", 0, "[]"},
        {"4{\"message\":\"Invalid namespace\"}", PacketType::ConnectError, "/", std::nullopt, "{\"message\":\"Invalid namespace\"}"},
        {"4\"not authorized\"", PacketType::ConnectError, "/", std::nullopt, "\"not authorized\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto result = ParsePacket(c.text);
        // Stops here on a failed parse, since the checks below dereference the packet.
        ASSERT_TRUE(result.packet) << result.error;
        EXPECT_EQ(result.packet->type, c.type);
        EXPECT_EQ(result.packet->nsp, c.nsp);
        EXPECT_EQ(result.packet->id, c.id);
        // Empty text stands for no data and becomes a null Json, because parsing an empty string
        // would throw.
        Json expected = *c.data ? Json::parse(c.data) : Json();
        EXPECT_EQ(result.packet->data, expected);
        // What we write reads back as the same packet.
        auto again = ParsePacket(EncodePacket(*result.packet));
        ASSERT_TRUE(again.packet) << again.error;
        EXPECT_EQ(*again.packet, *result.packet);
    }
}

TEST(SocketIoPacket, RefusesMalformedPacketsWithAReason) {
    // 200 balanced levels form valid JSON, so the packet built from them can be refused only for
    // its depth.
    std::string deep = std::string(200, '[') + std::string(200, ']');
    // Each text breaks one rule of the format. In the long id, the leading 2 is the type and
    // 123456789012345678 remains: it fits in 64 bits but lies above 2^53, up to which a double
    // holds every integer exactly.
    const std::string refused[] = {
        "",                           // nothing
        "7[\"x\"]", "x", "-1",        // unknown types
        "51-[\"x\",{\"_placeholder\":true,\"num\":0}]",  // binary
        "2", "2[]", "2[1,2]", "2{\"a\":1}", "2\"text\"",  // events that are no named array
        "2[\"x\"", "2[\"x\"]]", "2[\"x\",]",              // broken JSON
        "2[\"a\"," + deep + "]",                          // nesting past the cap
        "2123456789012345678[\"x\"]",                     // an id too long for a safe integer
        "3[\"x\"]", "37{\"a\":1}",                        // acknowledgements without id or array
        "1[\"x\"]", "05{}", "0[1]",                       // disconnect with data, connect with id or array
        "4", "412{}", "4[1]",                             // connect errors without payload or with id
        "2[\"x\"]\xff",                                   // trailing junk
    };
    for (const auto& text : refused) {
        SCOPED_TRACE(text);
        auto result = ParsePacket(text);
        EXPECT_FALSE(result.packet);
        // The reason must be filled in on each refusal, because it is what explains a dropped
        // packet.
        EXPECT_FALSE(result.error.empty());
    }
}

TEST(SocketIoPacket, EncodesEventsAndInvalidUtf8WithoutThrowing) {
    Packet event{PacketType::Event, "/", 3, Json::array({"login", "tok", 5})};
    // The 2 is the event type and the 3 is the id; the default namespace "/" is left out.
    EXPECT_EQ(EncodePacket(event), "23[\"login\",\"tok\",5]");
    Packet connect{PacketType::Connect, "/room", std::nullopt, Json()};
    // A named namespace ends with a comma even if no data follows.
    EXPECT_EQ(EncodePacket(connect), "0/room,");
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xff escape.
    Packet bad{PacketType::Event, "/", std::nullopt, Json::array({"x", std::string("a\xff" "b")})};
    auto back = ParsePacket(EncodePacket(bad));
    ASSERT_TRUE(back.packet);
    // The invalid byte comes back as U+FFFD, the replacement character, and the letters around it
    // survive.
    EXPECT_EQ(back.packet->data[1], "a\xEF\xBF\xBD" "b");
}

TEST(SocketIoPacket, EnginePacketsAndTheOpenHandshake) {
    auto open = ParseEnginePacket("0{\"sid\":\"s1\",\"upgrades\":[],\"pingInterval\":300,\"pingTimeout\":200,\"maxPayload\":1000000}");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->type, EngineType::Open);
    // The handshake parser takes the data without the type digit.
    auto handshake = ParseOpenHandshake(open->data);
    ASSERT_TRUE(handshake);
    EXPECT_EQ(handshake->sid, "s1");
    EXPECT_EQ(handshake->pingIntervalMs, 300);
    EXPECT_EQ(handshake->pingTimeoutMs, 200);
    EXPECT_EQ(ParseEnginePacket("2")->type, EngineType::Ping);
    // Only the outer digit is removed; the 2 that stays is the Socket.IO event type.
    EXPECT_EQ(ParseEnginePacket("42[\"a\"]")->data, "2[\"a\"]");
    EXPECT_EQ(EncodeEnginePacket(EngineType::Pong), "3");
    EXPECT_FALSE(ParseEnginePacket(""));
    EXPECT_FALSE(ParseEnginePacket("7"));
    EXPECT_FALSE(ParseEnginePacket("a"));
    // An id that is missing, empty or not a string is refused, and so are times that are negative,
    // quoted or far too large.
    for (const char* bad : {"", "[]", "{}", "{\"sid\":\"\"}", "{\"sid\":3}", "{\"sid\":\"s\",\"pingInterval\":-1}",
                            "{\"sid\":\"s\",\"pingTimeout\":\"20\"}", "{\"sid\":\"s\",\"pingInterval\":1e12}"}) {
        std::string why;
        EXPECT_FALSE(ParseOpenHandshake(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

TEST(SocketIoBackoff, DoublesFromOneSecondUpToFiveWithHalfRandomization) {
    // Without randomization: 1, 2, 4, then the ceiling.
    platform::SocketIoBackoff plain(1.0, 5.0, 0.0);
    for (double expected : {1.0, 2.0, 4.0, 5.0, 5.0}) EXPECT_DOUBLE_EQ(plain.Next(0.3), expected);
    // Attempts are still counted once the delay has reached its ceiling.
    EXPECT_EQ(plain.attempts(), 5);
    plain.Reset();
    EXPECT_DOUBLE_EQ(plain.Next(0.3), 1.0);

    // The draw moves the delay down (even tenth) or up (odd tenth) by draw * 0.5 of itself.
    struct Case { double draw; double first; double second; } cases[] = {
        {0.0, 1.0, 2.0}, {0.05, 0.975, 1.95}, {0.15, 1.075, 2.15}, {0.99, 1.495, 2.99}, {0.8, 0.6, 1.2},
    };
    for (const auto& c : cases) {
        platform::SocketIoBackoff b;
        EXPECT_NEAR(b.Next(c.draw), c.first, 2e-3) << c.draw;
        EXPECT_NEAR(b.Next(c.draw), c.second, 2e-3) << c.draw;
    }
    // Every delay stays within [0.5 s, 5 s] however many attempts are made.
    platform::SocketIoBackoff b;
    for (int i = 0; i < 100; ++i) {
        // The draws run from 0.05 to 0.95 and so go both up and down. The ceiling has to apply
        // after the draw: 5 s raised by 0.95 * 0.5 would be 7.375 s.
        double d = b.Next((i % 10) / 10.0 + 0.05);
        EXPECT_GE(d, 0.5);
        EXPECT_LE(d, 5.0);
    }
}
