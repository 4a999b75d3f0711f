#pragma once

#include "platform/SocketIoPacket.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct SocketIoOptions {
    // "http://host:port/socket.io/" or "ws://…". The address's path is the Engine.IO path
    // ("/socket.io/" when it has none). Secure schemes are not offered.
    std::string url;
    std::string nsp = "/";
    socketio::Json auth;      // sent with the namespace's connect when not null
    bool autoConnect = false;  // when true the constructor opens the connection
    bool reconnection = true;
    int reconnectionAttempts = -1;  // -1: without end
    double reconnectionDelay = 1.0;
    double reconnectionDelayMax = 5.0;
    double randomizationFactor = 0.5;
    double connectTimeout = 20.0;            // seconds from an attempt's start to its Engine.IO open
    std::size_t maxMessageBytes = 1 << 20;   // a longer message is dropped unread
    std::size_t maxBufferedPackets = 1000;   // emits kept while not connected
};

enum class SocketIoState {
    Closed,        // not connected and not trying (never opened, closed, or given up)
    Connecting,    // the first attempt after Open
    Open,          // the namespace is connected: emits go out at once
    Reconnecting,  // the connection was lost or an attempt failed; waiting for or making the next one
};
const char* ToString(SocketIoState state);

// A Socket.IO v4 client (Engine.IO v4 over a WebSocket) for one server address and namespace.
// Nothing blocks: all I/O is non-blocking on an io_context that the client polls once a frame
// (it registers a frame pump with the engine loop while it exists), and every handler runs on
// the main thread inside that pump.
//
// As the common client does: emits made while not connected are kept and sent once connected;
// a lost connection (transport closed or failed, ping timeout) is retried with the backoff of
// SocketIoBackoff; a disconnect by the server, a refused namespace or Close stop trying.
// Malformed or oversize packets are dropped with a log line. A handler may emit, open or close,
// but must not destroy the client it runs in.
class SocketIoClient {
public:
    using Json = socketio::Json;
    // Answers the server's acknowledgement request, once; later calls, calls after the connection
    // it came on ended and calls after the client is gone do nothing.
    using Ack = std::function<void(Json args)>;
    // args: the event's arguments (an array, name excluded); ack is empty unless the server asked.
    using EventHandler = std::function<void(const Json& args, const Ack& ack)>;
    using AckHandler = std::function<void(const Json& args)>;
    using LogSink = std::function<void(const std::string& line, bool isWarning)>;

    explicit SocketIoClient(SocketIoOptions options);
    ~SocketIoClient();
    SocketIoClient(const SocketIoClient&) = delete;
    SocketIoClient& operator=(const SocketIoClient&) = delete;

    void Open();   // starts connecting (no effect unless Closed)
    void Close();  // disconnects ("io client disconnect") and stops reconnecting

    // args: the positional arguments, an array (any other value is sent as the one argument).
    void Emit(const std::string& event, Json args = Json::array());
    void Emit(const std::string& event, Json args, AckHandler onAck);

    void On(const std::string& event, EventHandler handler);  // one handler per event; replaces
    void Off(const std::string& event);
    void OnConnect(std::function<void()> handler);
    void OnDisconnect(std::function<void(const std::string& reason)> handler);
    void OnReconnect(std::function<void(int attempt)> handler);         // the connection is back
    void OnReconnectAttempt(std::function<void(int attempt)> handler);  // an attempt starts
    void OnConnectError(std::function<void(const std::string& message)> handler);

    SocketIoState state() const;
    bool IsOpen() const { return state() == SocketIoState::Open; }
    std::string id() const;           // the namespace's socket id while open
    int reconnectAttempts() const;    // attempts since the connection was last open
    std::size_t bufferedPackets() const;
    const SocketIoOptions& options() const;

    // Moves the connection on and runs the handlers of what arrived. The frame loop calls it.
    void Pump();

    void SetLogSink(LogSink sink);

    struct State;  // private to the implementation

private:
    std::unique_ptr<State> state_;
};

}  // namespace platform
