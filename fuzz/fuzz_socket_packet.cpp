// The frames a collaboration server (or anything posing as one) sends the socket client: the
// Engine.IO packet, its open handshake, and the Socket.IO packet inside a message. Nothing may
// throw or crash; a packet that parses must write and read back to the same packet, and its
// payload has the shape of its type.

#include "FuzzInput.h"

#include "platform/SocketIoPacket.h"

using namespace platform::socketio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::Text(data, size);

    auto engine = ParseEnginePacket(text);
    if (engine) {
        FUZZ_CHECK(EncodeEnginePacket(engine->type, engine->data) == text);
        if (engine->type == EngineType::Open) {
            if (auto open = ParseOpenHandshake(engine->data)) {
                FUZZ_CHECK(!open->sid.empty());
                FUZZ_CHECK(open->pingIntervalMs >= 0 && open->pingTimeoutMs >= 0);
            }
        }
    }

    std::string_view message = engine && engine->type == EngineType::Message ? std::string_view(text).substr(1) : text;
    auto parsed = ParsePacket(message);
    FUZZ_CHECK(parsed.packet.has_value() != !parsed.error.empty());
    if (parsed.packet) {
        const Packet& packet = *parsed.packet;
        FUZZ_CHECK(!packet.nsp.empty());
        if (packet.type == PacketType::Event) FUZZ_CHECK(packet.data.is_array() && !packet.data.empty() && packet.data[0].is_string());
        if (packet.type == PacketType::Ack) FUZZ_CHECK(packet.id.has_value() && packet.data.is_array());
        auto again = ParsePacket(EncodePacket(packet));
        FUZZ_CHECK(again.packet.has_value());
        FUZZ_CHECK(*again.packet == packet);
    }
    return 0;
}
