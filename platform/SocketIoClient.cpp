/*
 * Runs a Socket.IO client over one WebSocket without a thread of its own: a frame pump polls the
 * io_context, and the completions that run there drive everything else. An attempt goes from
 * resolving through connecting and the WebSocket handshake to the Engine.IO open packet, and the
 * client counts as open only once the server confirms the namespace. Incoming bytes become frames,
 * then packets, then handler calls; outgoing packets wait in a buffer until the namespace is open,
 * then in a queue per connection. State owns all of this without locks, so calls must come from
 * the thread that runs the pump.
 */
#include "platform/SocketIoClient.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/SocketIoBackoff.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <random>

namespace platform {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using socketio::EngineType;
using socketio::Packet;
using socketio::PacketType;

namespace {
// The time one pump may spend on network work, 4 ms, so that a burst of messages is spread over
// several frames.
constexpr std::chrono::microseconds kPumpBudget{4000};
// Bounds a single read, so Read can check the size limit between the pieces of a long message.
constexpr std::size_t kReadChunk = 64 * 1024;

// Cuts off fractions of a millisecond: 0.5 gives 500 ms, 0.0004 gives 0.
std::chrono::milliseconds Millis(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
}
}  // namespace

const char* ToString(SocketIoState state) {
    switch (state) {
        case SocketIoState::Closed: return "closed";
        case SocketIoState::Connecting: return "connecting";
        case SocketIoState::Open: return "open";
        case SocketIoState::Reconnecting: return "reconnecting";
    }
    return "?";
}

// One WebSocket connection attempt and, once it stands, the connection itself.
struct Connection {
    explicit Connection(asio::io_context& io) : resolver(io), ws(io) {}
    tcp::resolver resolver;
    websocket::stream<beast::tcp_stream> ws;
    // Gathers the pieces of the message being read; emptied after each message.
    beast::flat_buffer buffer;
    // Counts the bytes of the current message, including those already thrown away from the
    // buffer.
    std::size_t messageBytes = 0;
    bool dropping = false;  // the message being read is past the limit
    // The front element is the one being sent and must stay in place until its write completes.
    std::deque<std::string> writes;
    bool writing = false;
    bool engineOpen = false;  // the Engine.IO open packet has arrived
    bool closed = false;
};

// Member order matters here: options comes before backoff, whose constructor arguments are read
// from it, and io comes before conn, so the connection is destroyed while its io_context still
// exists.
struct SocketIoClient::State {
    SocketIoOptions options;
    std::string host;
    std::string port;
    std::string path;
    std::string urlError;

    asio::io_context io;
    std::shared_ptr<Connection> conn;
    SocketIoState state = SocketIoState::Closed;
    SocketIoBackoff backoff;
    std::mt19937_64 random{std::random_device{}()};
    std::optional<Clock::time_point> nextAttemptAt;
    // Covers the whole attempt, from resolving the name to the Engine.IO open packet.
    Clock::time_point attemptDeadline;
    // Means something only once the current connection has engineOpen set; each ping moves it
    // forward.
    Clock::time_point pingDeadline;
    std::chrono::milliseconds pingWindow{45000};
    bool reconnecting = false;  // the current attempt follows a lost connection or a failed attempt
    std::string sid;

    // Kept when a connection ends, so packets emitted while offline go out after the next
    // successful connect.
    std::deque<std::string> sendBuffer;  // Socket.IO packets waiting for the namespace
    std::uint64_t nextAckId = 0;
    std::map<std::uint64_t, AckHandler> acks;

    std::map<std::string, EventHandler> handlers;
    std::function<void()> onConnect;
    std::function<void(const std::string&)> onDisconnect;
    std::function<void(int)> onReconnect;
    std::function<void(int)> onReconnectAttempt;
    std::function<void(const std::string&)> onConnectError;
    LogSink sink;
    int pumpId = 0;
    std::shared_ptr<char> alive = std::make_shared<char>();  // expires with the client

    explicit State(SocketIoOptions o)
        : options(std::move(o)), backoff(options.reconnectionDelay, options.reconnectionDelayMax, options.randomizationFactor) {
        ParseUrl();
    }

    // Completions still hold the Connection and a pointer to this State, so they have to run while
    // the members exist. Teardown empties conn first, which makes each of them return at its Stale
    // check.
    ~State() {
        Teardown();
        // Let the aborted operations finish so they release what they hold.
        io.restart();
        io.poll();
    }

    void Log(const std::string& line, bool warning = false) const {
        std::string text = "[SocketIo] " + line;
        if (sink)
            sink(text, warning);
        else if (warning)
            engine::Debug::LogWarning(text);
        else
            engine::Debug::Log(text);
    }

    void ParseUrl() {
        std::string url = options.url;
        std::string rest;
        if (url.rfind("http://", 0) == 0)
            rest = url.substr(7);
        else if (url.rfind("ws://", 0) == 0)
            rest = url.substr(5);
        else {
            urlError = url.rfind("https://", 0) == 0 || url.rfind("wss://", 0) == 0
                           ? "secure connections are not offered"
                           : "the address is not http:// or ws://";
            return;
        }
        std::size_t slash = rest.find_first_of("/?");
        std::string authority = rest.substr(0, slash);
        path = slash == std::string::npos ? "" : rest.substr(slash);
        if (std::size_t q = path.find('?'); q != std::string::npos) path.resize(q);
        // An address without a path, or with just a slash or a query, gets the usual Socket.IO
        // path.
        if (path.empty() || path == "/") path = "/socket.io/";
        if (authority.empty() || authority.find('@') != std::string::npos) {
            urlError = "the address has no usable host";
            return;
        }
        // An IPv6 address is bracketed because it contains colons itself: [::1]:3000 gives host
        // ::1 and port 3000. Anything but a colon after the bracket leaves the port empty, which
        // the last check refuses.
        if (authority.front() == '[') {
            std::size_t close = authority.find(']');
            if (close == std::string::npos) {
                urlError = "the address has no usable host";
                return;
            }
            host = authority.substr(1, close - 1);
            std::string after = authority.substr(close + 1);
            port = after.empty() ? "80" : after[0] == ':' ? after.substr(1) : "";
        } else if (std::size_t colon = authority.find(':'); colon != std::string::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        } else {
            host = authority;
            port = "80";
        }
        // The order protects std::stoi, which throws on text it cannot convert: only one to five
        // digits get that far, and a value such as 70000 is then refused by the range test.
        if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5 || std::stoi(port) > 65535)
            urlError = "the address's port is no number";
    }

    // Asked first in every completion. Drop cannot take back a completion that is already queued,
    // so one belonging to a dropped or replaced connection must find out here that it has nothing
    // left to do.
    bool Stale(const std::shared_ptr<Connection>& c) const { return c != conn || c->closed; }

    // ---- connection attempts ----

    void StartAttempt() {
        // Cleared so that CheckTimers does not start the same scheduled attempt again.
        nextAttemptAt.reset();
        if (!urlError.empty()) {
            Log("cannot connect to " + options.url + ": " + urlError, true);
            // Trying again would be pointless, as the address does not change.
            Fail("connect_error: " + urlError, /*retry=*/false);
            return;
        }
        // ScheduleReconnect has already counted this attempt, so the first retry reports 1.
        if (reconnecting && onReconnectAttempt) Fire(onReconnectAttempt, backoff.attempts());
        auto c = std::make_shared<Connection>(io);
        conn = c;
        attemptDeadline = Clock::now() + Millis(options.connectTimeout);
        Log("connecting to " + host + ":" + port + path + (reconnecting ? " (attempt " + std::to_string(backoff.attempts()) + ")" : ""));

        boost::system::error_code ec;
        // A literal address needs no name lookup and goes straight to Connect.
        auto address = asio::ip::make_address(host, ec);
        if (!ec) {
            std::vector<tcp::endpoint> endpoints{tcp::endpoint(address, static_cast<unsigned short>(std::stoi(port)))};
            Connect(c, endpoints);
            return;
        }
        // The captured c keeps the Connection alive until the completion has run, even if conn is
        // reset in between.
        c->resolver.async_resolve(host, port, [this, c](boost::system::error_code error, tcp::resolver::results_type results) {
            if (Stale(c)) return;
            if (error) return AttemptFailed(c, "cannot resolve " + host + ": " + error.message());
            std::vector<tcp::endpoint> endpoints(results.begin(), results.end());
            Connect(c, endpoints);
        });
    }

    void Connect(const std::shared_ptr<Connection>& c, const std::vector<tcp::endpoint>& endpoints) {
        // This limit applies to the TCP connect alone. It is lifted below because a WebSocket
        // stream keeps its own timeouts, and one left on the lower layer would later cut a healthy
        // connection.
        beast::get_lowest_layer(c->ws).expires_after(Millis(options.connectTimeout));
        beast::get_lowest_layer(c->ws).async_connect(endpoints, [this, c](boost::system::error_code error, const tcp::endpoint&) {
            if (Stale(c)) return;
            if (error) return AttemptFailed(c, "cannot connect: " + error.message());
            beast::get_lowest_layer(c->ws).expires_never();
            // Events are small and wanted at once: no waiting to gather them into bigger packets.
            boost::system::error_code ignored;
            beast::get_lowest_layer(c->ws).socket().set_option(tcp::no_delay(true), ignored);
            // Limits the WebSocket handshake but sets no idle timeout and sends no WebSocket
            // pings; a silent server is noticed through the Engine.IO pings in CheckTimers.
            c->ws.set_option(websocket::stream_base::timeout{Millis(options.connectTimeout), websocket::stream_base::none(), false});
            // Beast would fail the connection on a message over its own limit. Lifting it lets
            // Read drop just that message and carry on.
            c->ws.read_message_max(std::numeric_limits<std::size_t>::max());
            c->ws.auto_fragment(false);
            // Puts back the brackets ParseUrl removed: ::1 with port 3000 becomes [::1]:3000.
            std::string hostHeader = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + port;
            // Asks for Engine.IO protocol 4 directly over WebSocket, with no long-polling phase
            // before it.
            c->ws.async_handshake(hostHeader, path + "?EIO=4&transport=websocket", [this, c](boost::system::error_code error) {
                if (Stale(c)) return;
                if (error) return AttemptFailed(c, "WebSocket handshake failed: " + error.message());
                Read(c);
            });
        });
    }

    // Drop has to come before Fail, since CheckTimers starts a scheduled attempt only when conn is
    // empty.
    void AttemptFailed(const std::shared_ptr<Connection>& c, const std::string& why) {
        Log(why, true);
        Drop(c);
        Fail("connect_error: " + why, true);
    }

    // An attempt that did not reach the namespace.
    void Fail(const std::string& why, bool retry) {
        // The handler runs before the state is tested, so a handler that calls Close stops the
        // retry.
        if (onConnectError) Fire(onConnectError, why);
        if (retry && state != SocketIoState::Closed)
            ScheduleReconnect();
        else
            state = SocketIoState::Closed;
    }

    // Only notes when the next attempt is due; CheckTimers starts it from a later check of the
    // clock. A negative reconnectionAttempts means no limit.
    void ScheduleReconnect() {
        if (!options.reconnection) {
            state = SocketIoState::Closed;
            return;
        }
        // With a limit of 3, the count is 0 after the first connection fails and 3 after the third
        // retry fails, so no fourth retry is planned.
        if (options.reconnectionAttempts >= 0 && backoff.attempts() >= options.reconnectionAttempts) {
            Log("reconnection given up after " + std::to_string(backoff.attempts()) + " attempts", true);
            state = SocketIoState::Closed;
            backoff.Reset();
            return;
        }
        double delay = backoff.Next(std::uniform_real_distribution<double>(0.0, 1.0)(random));
        reconnecting = true;
        state = SocketIoState::Reconnecting;
        nextAttemptAt = Clock::now() + Millis(delay);
        Log("reconnecting in " + std::to_string(static_cast<int>(delay * 1000)) + " ms");
    }

    // ---- reading ----

    void Read(const std::shared_ptr<Connection>& c) {
        c->ws.async_read_some(c->buffer, kReadChunk, [this, c](boost::system::error_code error, std::size_t bytes) {
            if (Stale(c)) return;
            // However the WebSocket ended (a close frame, the peer gone, a reset) the transport is closed.
            if (error) return Lost(c, "transport close", error.message());
            c->messageBytes += bytes;
            // The count keeps growing until the message ends, so once over the limit each further
            // piece is discarded too, and memory stays bounded while the stream remains in step.
            if (c->messageBytes > options.maxMessageBytes) {
                c->dropping = true;
                c->buffer.clear();
            }
            if (c->ws.is_message_done()) {
                // The results are copied out and the counters reset before OnFrame, so the next
                // message starts afresh whatever the handlers do.
                std::size_t total = c->messageBytes;
                bool binary = c->ws.got_binary();
                bool dropped = c->dropping;
                std::string text = beast::buffers_to_string(c->buffer.data());
                c->buffer.clear();
                c->messageBytes = 0;
                c->dropping = false;
                if (dropped)
                    Log("dropped a message of " + std::to_string(total) + " bytes (limit " + std::to_string(options.maxMessageBytes) + ")", true);
                else if (binary)
                    Log("dropped a binary message of " + std::to_string(total) + " bytes", true);
                else
                    OnFrame(c, text);
                // A handler may have closed the client, or the frame may have ended the
                // connection; another read would then be wrong.
                if (Stale(c)) return;
            }
            Read(c);
        });
    }

    // Handles one Engine.IO packet. Nothing but the open packet is accepted first, because the
    // ping window and the namespace connect depend on it.
    void OnFrame(const std::shared_ptr<Connection>& c, const std::string& frame) {
        auto packet = socketio::ParseEnginePacket(frame);
        if (!packet) {
            Log("dropped an Engine.IO packet of unknown type (" + std::to_string(frame.size()) + " bytes)", true);
            return;
        }
        if (!c->engineOpen && packet->type != EngineType::Open) {
            Log("dropped an Engine.IO packet before the open packet", true);
            return;
        }
        switch (packet->type) {
            case EngineType::Open: {
                if (c->engineOpen) {
                    Log("dropped a second open packet", true);
                    return;
                }
                std::string error;
                auto open = socketio::ParseOpenHandshake(packet->data, &error);
                if (!open) return AttemptFailed(c, error);
                c->engineOpen = true;
                // The server sends the pings, so silence is tolerated for one interval plus its
                // timeout: 25000 and 20000 give 45000 ms.
                pingWindow = std::chrono::milliseconds(open->pingIntervalMs + open->pingTimeoutMs);
                pingDeadline = Clock::now() + pingWindow;
                if (reconnecting) {
                    // Taken before the reset, which would turn the number given to onReconnect
                    // into 0. This handler runs before onConnect, as the namespace is not joined
                    // yet.
                    int attempt = backoff.attempts();
                    Log("reconnected after " + std::to_string(attempt) + " attempts");
                    reconnecting = false;
                    backoff.Reset();
                    if (onReconnect) Fire(onReconnect, attempt);
                    // The onReconnect handler may have closed the client.
                    if (Stale(c)) return;
                }
                // Asks to join the namespace. The state becomes Open when the server's own Connect
                // packet arrives in OnMessage, not here.
                Packet connect{PacketType::Connect, options.nsp, std::nullopt, options.auth.is_null() ? Json() : options.auth};
                Write(c, socketio::EncodeEnginePacket(EngineType::Message, socketio::EncodePacket(connect)));
                return;
            }
            case EngineType::Ping:
                pingDeadline = Clock::now() + pingWindow;
                Write(c, socketio::EncodeEnginePacket(EngineType::Pong));
                return;
            case EngineType::Close:
                return Lost(c, "transport close", "the server closed the session");
            case EngineType::Message:
                return OnMessage(c, packet->data);
            case EngineType::Pong:
            case EngineType::Upgrade:
            case EngineType::Noop:
                return;
        }
    }

    // Handles one Socket.IO packet for the configured namespace; malformed packets and those for
    // other namespaces are logged and dropped without ending the connection.
    void OnMessage(const std::shared_ptr<Connection>& c, const std::string& text) {
        auto parsed = socketio::ParsePacket(text);
        if (!parsed.packet) {
            Log("dropped a Socket.IO packet (" + parsed.error + ", " + std::to_string(text.size()) + " bytes)", true);
            return;
        }
        Packet& packet = *parsed.packet;
        if (packet.nsp != options.nsp) {
            Log("dropped a packet for another namespace", true);
            return;
        }
        bool open = state == SocketIoState::Open;
        switch (packet.type) {
            case PacketType::Connect: {
                if (open) {
                    Log("dropped a second connect", true);
                    return;
                }
                const Json& data = packet.data;
                sid = data.is_object() && data.contains("sid") && data["sid"].is_string() ? data["sid"].get<std::string>() : "";
                state = SocketIoState::Open;
                Log("connected to namespace " + options.nsp);
                // Flushed before onConnect, so packets buffered while offline keep their place
                // ahead of those the handler emits.
                Flush(c);
                if (onConnect) Fire(onConnect);
                return;
            }
            // A disconnect asked for by the server is final: no retry is scheduled, and the client
            // stays closed until Open is called.
            case PacketType::Disconnect:
                if (!open) return;
                Log("the server disconnected the socket");
                Teardown();
                // Set before the handler runs, so the handler can call Open, which does nothing in
                // any other state.
                state = SocketIoState::Closed;
                reconnecting = false;
                backoff.Reset();
                if (onDisconnect) Fire(onDisconnect, std::string("io server disconnect"));
                return;
            // A refused namespace is not retried either, unlike an attempt that fails on the
            // network. The reason may be a plain string or an object with a message.
            case PacketType::ConnectError: {
                std::string message = packet.data.is_string() ? packet.data.get<std::string>()
                                      : packet.data.contains("message") && packet.data["message"].is_string()
                                          ? packet.data["message"].get<std::string>()
                                          : "connect error";
                Log("the server refused namespace " + options.nsp + ": " + message, true);
                Teardown();
                state = SocketIoState::Closed;
                reconnecting = false;
                backoff.Reset();
                if (onConnectError) Fire(onConnectError, message);
                return;
            }
            case PacketType::Event: {
                if (!open) {
                    Log("dropped an event before the connect", true);
                    return;
                }
                // The first element names the event and the rest are its arguments:
                // ["chat","hi",2] calls the chat handler with ["hi",2].
                std::string name = packet.data[0].get<std::string>();
                Json args = Json::array();
                for (std::size_t i = 1; i < packet.data.size(); ++i) args.push_back(std::move(packet.data[i]));
                auto it = handlers.find(name);
                if (it == handlers.end()) return;
                // Copied because the handler may call On or Off for its own event while it runs.
                EventHandler handler = it->second;
                Ack ack;
                // The server wants a reply only when the packet carries an id; otherwise the
                // handler receives an empty Ack.
                if (packet.id) {
                    auto sent = std::make_shared<bool>(false);
                    std::uint64_t id = *packet.id;
                    std::weak_ptr<char> client = alive;
                    ack = [this, client, c, id, sent](Json reply) {
                        // The handler may keep the Ack and call it much later. The expiry test
                        // must come first, since the other tests read the client. A second reply,
                        // or one for a connection since replaced, is ignored.
                        if (client.expired() || *sent || Stale(c)) return;
                        *sent = true;
                        // An array is taken as the list of reply arguments, and anything else as a
                        // single one: 5 is sent as [5].
                        if (!reply.is_array()) reply = Json::array({std::move(reply)});
                        Packet p{PacketType::Ack, options.nsp, id, std::move(reply)};
                        Write(c, socketio::EncodeEnginePacket(EngineType::Message, socketio::EncodePacket(p)));
                    };
                }
                handler(args, ack);
                return;
            }
            case PacketType::Ack: {
                auto it = acks.find(*packet.id);
                if (it == acks.end()) {
                    Log("dropped an acknowledgement nobody waits for", true);
                    return;
                }
                // Moved out and erased before the call, so a repeated acknowledgement finds
                // nothing and the handler may emit again without disturbing the map.
                AckHandler handler = std::move(it->second);
                acks.erase(it);
                if (handler) handler(packet.data);
                return;
            }
            default:
                return;
        }
    }

    // ---- writing ----

    void Write(const std::shared_ptr<Connection>& c, std::string frame) {
        c->writes.push_back(std::move(frame));
        if (!c->writing) WriteNext(c);
    }

    void WriteNext(const std::shared_ptr<Connection>& c) {
        if (c->writes.empty() || c->closed) {
            c->writing = false;
            return;
        }
        c->writing = true;
        c->ws.text(true);
        c->ws.async_write(asio::buffer(c->writes.front()), [this, c](boost::system::error_code error, std::size_t) {
            if (Stale(c)) return;
            // Removed only now because asio::buffer refers to the string's bytes without copying
            // them.
            c->writes.pop_front();
            if (error) return Lost(c, "transport error", error.message());
            WriteNext(c);
        });
    }

    void Flush(const std::shared_ptr<Connection>& c) {
        while (!sendBuffer.empty()) {
            Write(c, socketio::EncodeEnginePacket(EngineType::Message, sendBuffer.front()));
            sendBuffer.pop_front();
        }
    }

    // Sends at once when the namespace is open and otherwise buffers. When the buffer is full the
    // new packet is dropped, not the oldest.
    void SendPacket(Packet packet) {
        std::string text = socketio::EncodePacket(packet);
        if (state == SocketIoState::Open && conn && !conn->closed) {
            Write(conn, socketio::EncodeEnginePacket(EngineType::Message, text));
            return;
        }
        if (sendBuffer.size() >= options.maxBufferedPackets) {
            Log("not connected and " + std::to_string(sendBuffer.size()) + " packets waiting: dropped one", true);
            return;
        }
        sendBuffer.push_back(std::move(text));
    }

    // ---- endings ----

    // Stops the connection; its pending operations complete as stale and do nothing.
    void Drop(const std::shared_ptr<Connection>& c) {
        if (!c) return;
        // Set first so that whatever completes after this counts as stale. The socket is closed
        // directly, without a WebSocket close frame.
        c->closed = true;
        boost::system::error_code ignored;
        c->resolver.cancel();
        beast::get_lowest_layer(c->ws).socket().close(ignored);
        // Kept last: c may be a reference to conn itself, as when CheckTimers or Teardown passes
        // it, and is then empty after the reset.
        if (c == conn) conn.reset();
    }

    // Leaves state, the send buffer and the waiting acknowledgements alone; callers set the state
    // that fits their reason for ending.
    void Teardown() {
        Drop(conn);
        sid.clear();
    }

    // The connection went away without Close or the server asking.
    void Lost(const std::shared_ptr<Connection>& c, const std::string& reason, const std::string& detail) {
        bool wasOpen = state == SocketIoState::Open;
        bool engineWasOpen = c->engineOpen;
        Log("connection lost: " + reason + " (" + detail + ")", !wasOpen);
        Teardown();
        if (wasOpen) {
            state = SocketIoState::Reconnecting;
            // Scheduled before onDisconnect runs, so a handler that calls Close cancels the retry,
            // and with reconnection switched off it already finds the client closed and can call
            // Open.
            ScheduleReconnect();
            if (onDisconnect) Fire(onDisconnect, reason);
            return;
        }
        (void)engineWasOpen;
        Fail("connect_error: " + reason, true);
    }

    // An attempt is timed until the open packet arrives; from then on the ping deadline applies,
    // even while the namespace is still unconfirmed.
    void CheckTimers() {
        auto now = Clock::now();
        if (conn && !conn->closed) {
            if (!conn->engineOpen && now >= attemptDeadline) {
                AttemptFailed(conn, "timeout");
            } else if (conn && conn->engineOpen && now >= pingDeadline) {
                Lost(conn, "ping timeout", "no ping within " + std::to_string(pingWindow.count()) + " ms");
            }
        }
        // Requires conn to be empty, so two connections never run side by side.
        if (state == SocketIoState::Reconnecting && !conn && nextAttemptAt && now >= *nextAttemptAt) StartAttempt();
    }

    template <class F, class... A>
    void Fire(const F& handler, A&&... args) {
        F copy = handler;  // the handler may replace itself
        copy(std::forward<A>(args)...);
    }
};

// With autoConnect the first attempt starts before the caller can set handlers, so an unusable
// address is only logged here; call Open later to receive onConnectError.
SocketIoClient::SocketIoClient(SocketIoOptions options) : state_(std::make_unique<State>(std::move(options))) {
    state_->pumpId = engine::Engine::AddFramePump([this] { Pump(); });
    if (state_->options.autoConnect) Open();
}

// The pump goes first because it calls into this object; state_ is destroyed after this body and
// ends the connection.
SocketIoClient::~SocketIoClient() { engine::Engine::RemoveFramePump(state_->pumpId); }

// Does nothing unless the client is closed, so it does not hurry a retry that is already waiting.
void SocketIoClient::Open() {
    if (state_->state != SocketIoState::Closed) return;
    state_->state = SocketIoState::Connecting;
    state_->reconnecting = false;
    state_->backoff.Reset();
    state_->StartAttempt();
}

// Cancels a running attempt or a waiting retry as well. onDisconnect runs inside this call, and
// only if the namespace was open. Buffered packets are kept for the next Open.
void SocketIoClient::Close() {
    bool wasOpen = state_->state == SocketIoState::Open;
    state_->Teardown();
    state_->state = SocketIoState::Closed;
    state_->nextAttemptAt.reset();
    state_->reconnecting = false;
    state_->backoff.Reset();
    if (wasOpen) {
        state_->Log("disconnected by the client");
        if (state_->onDisconnect) state_->Fire(state_->onDisconnect, std::string("io client disconnect"));
    }
}

namespace {
// Puts the event name before the arguments: "chat" with ["a",1] gives ["chat","a",1], and with
// plain "a" gives ["chat","a"]. An array meant as one argument must be wrapped in another array.
SocketIoClient::Json EventArray(const std::string& event, SocketIoClient::Json args) {
    SocketIoClient::Json data = SocketIoClient::Json::array({event});
    if (args.is_array())
        for (auto& a : args) data.push_back(std::move(a));
    else
        data.push_back(std::move(args));
    return data;
}
}  // namespace

void SocketIoClient::Emit(const std::string& event, Json args) {
    state_->SendPacket(Packet{PacketType::Event, state_->options.nsp, std::nullopt, EventArray(event, std::move(args))});
}

// Stores the handler under a fresh id before sending. Ids keep counting across reconnections, so a
// reply cannot be matched to a later request.
void SocketIoClient::Emit(const std::string& event, Json args, AckHandler onAck) {
    std::uint64_t id = state_->nextAckId++;
    state_->acks[id] = std::move(onAck);
    state_->SendPacket(Packet{PacketType::Event, state_->options.nsp, id, EventArray(event, std::move(args))});
}

// Each event has one handler; setting another replaces it.
void SocketIoClient::On(const std::string& event, EventHandler handler) { state_->handlers[event] = std::move(handler); }
void SocketIoClient::Off(const std::string& event) { state_->handlers.erase(event); }
void SocketIoClient::OnConnect(std::function<void()> handler) { state_->onConnect = std::move(handler); }
void SocketIoClient::OnDisconnect(std::function<void(const std::string&)> handler) { state_->onDisconnect = std::move(handler); }
void SocketIoClient::OnReconnect(std::function<void(int)> handler) { state_->onReconnect = std::move(handler); }
void SocketIoClient::OnReconnectAttempt(std::function<void(int)> handler) { state_->onReconnectAttempt = std::move(handler); }
void SocketIoClient::OnConnectError(std::function<void(const std::string&)> handler) { state_->onConnectError = std::move(handler); }

SocketIoState SocketIoClient::state() const { return state_->state; }
std::string SocketIoClient::id() const { return state_->state == SocketIoState::Open ? state_->sid : ""; }
// Counts the retries scheduled since the last reset, including one still waiting.
int SocketIoClient::reconnectAttempts() const { return state_->backoff.attempts(); }
std::size_t SocketIoClient::bufferedPackets() const { return state_->sendBuffer.size(); }
const SocketIoOptions& SocketIoClient::options() const { return state_->options; }
void SocketIoClient::SetLogSink(LogSink sink) { state_->sink = std::move(sink); }

void SocketIoClient::Pump() {
    auto until = Clock::now() + kPumpBudget;
    // Runs ready completions one by one without blocking. The clock is read between them, so a
    // single slow handler can exceed the budget.
    while (Clock::now() < until && state_->io.poll_one() > 0) {
    }
    // The io_context stops when it has no work left, and would ignore work added later until
    // restarted.
    if (state_->io.stopped()) state_->io.restart();
    // Comes after the network work, so a ping handled in this pump moves its deadline before the
    // deadline is tested.
    state_->CheckTimers();
}

}  // namespace platform
