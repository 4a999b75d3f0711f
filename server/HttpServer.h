#pragma once

#include <httplib.h>

namespace server {

// cpp-httplib's server, except that its connections end as soon as it stops: a connection kept
// open between requests, or one that has sent half a request, no longer holds the stop (and the
// end of the process that runs it) for the library's whole keep-alive or read timeout. A request
// being answered is answered; its connection closes after it. Reading and writing are otherwise
// the library's own (the same timeouts, a read buffer per request).
class HttpServer : public httplib::Server {
public:
    // How often a waiting connection looks whether the server has stopped.
    static constexpr int kStopCheckMillis = 10;

private:
    bool process_and_close_socket(socket_t sock) override;
    bool Stopped() const { return svr_sock_ == INVALID_SOCKET; }
    // Waits until the socket can be read, the time is up, or the server stops.
    bool WaitReadable(socket_t sock, time_t seconds, time_t micros) const;

    class Connection;
};

}  // namespace server
