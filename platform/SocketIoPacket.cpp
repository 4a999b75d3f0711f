/*
 * Turns the text of a Socket.IO connection into packets and back, in two layers. An incoming frame
 * is first split by ParseEnginePacket; the data of an open packet is meant for ParseOpenHandshake,
 * that of a message for ParsePacket. ParsePacket reads strictly from left to right and gives up
 * with a reason at the first part that doesn't fit, so later steps can rely on the earlier ones.
 * The encoders write the same parts in the same order. No state is kept between calls.
 */
#include "platform/SocketIoPacket.h"

#include "engine/JsonText.h"

namespace platform::socketio {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

ParseResult Refuse(std::string why) { return ParseResult{std::nullopt, std::move(why)}; }

// Whether data has the shape a packet of this type must carry.
const char* ShapeError(PacketType type, const Json& data) {
    // Gives nullptr for a good shape, otherwise the reason. For an event, empty() is tested before
    // data[0], because indexing an empty constant array is undefined.
    switch (type) {
        case PacketType::Connect:
            return data.is_null() || data.is_object() ? nullptr : "a connect carries an object";
        case PacketType::Disconnect:
            return data.is_null() ? nullptr : "a disconnect carries nothing";
        case PacketType::Event:
            return data.is_array() && !data.empty() && data[0].is_string() ? nullptr
                                                                            : "an event is an array led by its name";
        case PacketType::Ack:
            return data.is_array() ? nullptr : "an acknowledgement carries an array";
        case PacketType::ConnectError:
            return data.is_object() || data.is_string() ? nullptr : "a connect error carries an object or a text";
        default:
            return "binary packets are not taken";
    }
}

}  // namespace

std::optional<EnginePacket> ParseEnginePacket(std::string_view frame) {
    if (frame.empty() || frame[0] < '0' || frame[0] > '6') return std::nullopt;
    // The cast works because the enumerators of EngineType are the characters '0' to '6'
    // themselves, not the numbers.
    return EnginePacket{static_cast<EngineType>(frame[0]), std::string(frame.substr(1))};
}

std::string EncodeEnginePacket(EngineType type, std::string_view data) {
    std::string out(1, static_cast<char>(type));
    out.append(data);
    return out;
}

std::optional<OpenHandshake> ParseOpenHandshake(std::string_view data, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<OpenHandshake> {
        if (error) *error = why;
        return std::nullopt;
    };
    Json open = engine::ParseJsonText<Json>(data, 8);
    if (!open.is_object()) return fail("the open packet is no JSON object");
    auto sid = open.find("sid");
    if (sid == open.end() || !sid->is_string() || sid->get_ref<const std::string&>().empty())
        return fail("the open packet has no session id");
    OpenHandshake out;
    out.sid = sid->get<std::string>();
    // A missing key keeps the default and counts as success. A present one must be an unsigned
    // integer of at most 3,600,000 (one hour), so -1 and 2.5 are refused and the cast to int can't
    // overflow.
    auto readMs = [&](const char* key, int& into) {
        auto it = open.find(key);
        if (it == open.end()) return true;
        if (!it->is_number_unsigned()) return false;
        std::uint64_t value = it->get<std::uint64_t>();
        if (value > 3600u * 1000u) return false;
        into = static_cast<int>(value);
        return true;
    };
    if (!readMs("pingInterval", out.pingIntervalMs) || !readMs("pingTimeout", out.pingTimeoutMs))
        return fail("the open packet's ping settings are no durations");
    // Unlike the ping settings, a maxPayload of the wrong kind is passed over and the default
    // stays.
    if (auto it = open.find("maxPayload"); it != open.end() && it->is_number_unsigned())
        out.maxPayload = it->get<std::uint64_t>();
    return out;
}

ParseResult ParsePacket(std::string_view text) {
    if (text.empty() || !IsDigit(text[0]) || text[0] > '6') return Refuse("unknown packet type");
    Packet packet;
    packet.type = static_cast<PacketType>(text[0] - '0');
    if (packet.type == PacketType::BinaryEvent || packet.type == PacketType::BinaryAck)
        return Refuse("binary packets are not taken");
    // From here on, at is the first character not yet read. Example: 2/chat,17["hi"] gives an
    // event, namespace /chat, id 17 and the payload ["hi"].
    std::size_t at = 1;

    if (at < text.size() && text[at] == '/') {
        // Without a comma the namespace runs to the end of the text, as in 1/chat, and nothing is
        // left for an id or payload.
        std::size_t comma = text.find(',', at);
        std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        packet.nsp = std::string(text.substr(at, end - at));
        at = comma == std::string_view::npos ? text.size() : comma + 1;
    }

    std::size_t digits = 0;
    while (at + digits < text.size() && IsDigit(text[at + digits])) ++digits;
    if (digits > 0) {
        // Checked before the digits are summed up: 15 digits stay below 10^15, so the 64-bit id
        // can't overflow.
        if (digits > kMaxAckIdDigits) return Refuse("acknowledgement id too long");
        std::uint64_t id = 0;
        for (std::size_t i = 0; i < digits; ++i) id = id * 10 + static_cast<std::uint64_t>(text[at + i] - '0');
        packet.id = id;
        at += digits;
    }
    if (packet.id && packet.type != PacketType::Event && packet.type != PacketType::Ack)
        return Refuse("an id on a packet that takes none");
    if (packet.type == PacketType::Ack && !packet.id) return Refuse("an acknowledgement without id");

    // With no text left, data stays null, which ShapeError accepts for a connect or a disconnect
    // but for no other type.
    if (at < text.size()) {
        packet.data = engine::ParseJsonText<Json>(text.substr(at), kMaxPayloadDepth);
        if (packet.data.is_discarded()) return Refuse("payload is no JSON (or nests too deeply)");
    }
    if (const char* why = ShapeError(packet.type, packet.data)) return Refuse(why);
    return ParseResult{std::move(packet), {}};
}

std::string EncodePacket(const Packet& packet) {
    std::string out(1, static_cast<char>('0' + static_cast<int>(packet.type)));
    // The root namespace is left out because ParsePacket assumes it. The comma ends any other
    // name, so that an id or payload isn't read as part of it.
    if (!packet.nsp.empty() && packet.nsp != "/") {
        out += packet.nsp;
        out += ',';
    }
    if (packet.id) out += std::to_string(*packet.id);
    // The replace handler matters: with the default one, dump throws on invalid UTF-8.
    if (!packet.data.is_null()) out += packet.data.dump(-1, ' ', false, Json::error_handler_t::replace);
    return out;
}

}  // namespace platform::socketio
