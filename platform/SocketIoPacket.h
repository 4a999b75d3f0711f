#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The two wire formats of a Socket.IO v4 connection over a WebSocket: the Engine.IO v4 packet of
// each text frame, and the Socket.IO v4 packet that an Engine.IO "message" carries. Pure
// functions: whatever the peer sends, parsing gives a packet or an error text, never a throw.
namespace platform::socketio {

using Json = nlohmann::ordered_json;

// JSON nesting accepted in a packet's payload.
inline constexpr int kMaxPayloadDepth = 128;
// Digits of an acknowledgement id (a JavaScript safe integer has at most 16).
inline constexpr std::size_t kMaxAckIdDigits = 15;

enum class EngineType : char {
    Open = '0',
    Close = '1',
    Ping = '2',
    Pong = '3',
    Message = '4',
    Upgrade = '5',
    Noop = '6',
};

struct EnginePacket {
    EngineType type = EngineType::Noop;
    std::string data;
};

// One Engine.IO packet of a text frame: its type character and the rest. nullopt when the frame
// is empty or its type is unknown.
std::optional<EnginePacket> ParseEnginePacket(std::string_view frame);
std::string EncodeEnginePacket(EngineType type, std::string_view data = {});

// The server's "open" packet.
struct OpenHandshake {
    std::string sid;
    int pingIntervalMs = 25000;
    int pingTimeoutMs = 20000;
    std::uint64_t maxPayload = 1000000;
};
// nullopt (with the reason in error) unless data is an object with a string sid and
// non-negative integer ping settings.
std::optional<OpenHandshake> ParseOpenHandshake(std::string_view data, std::string* error = nullptr);

enum class PacketType : int {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    ConnectError = 4,
    BinaryEvent = 5,
    BinaryAck = 6,
};

struct Packet {
    PacketType type = PacketType::Event;
    std::string nsp = "/";
    std::optional<std::uint64_t> id;  // acknowledgement id
    Json data;                        // null when the packet carries none
    bool operator==(const Packet&) const = default;
};

struct ParseResult {
    std::optional<Packet> packet;
    std::string error;  // why there is no packet
};

// A Socket.IO packet as the payload of an Engine.IO message. Refused: unknown types, binary
// packets (this client does not take attachments), bad namespaces or ids, payload JSON that does
// not parse or nests too deeply, and payloads of the wrong shape for the type (an event is a
// non-empty array led by its name, an acknowledgement an array, a connect an object, a
// disconnect nothing, a connect error an object or a text).
ParseResult ParsePacket(std::string_view text);

// The text form; ParsePacket gives the packet back. Invalid UTF-8 in strings is replaced.
std::string EncodePacket(const Packet& packet);

}  // namespace platform::socketio
