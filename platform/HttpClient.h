#pragma once

#include "platform/HttpRequest.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>

namespace engine {
class Lifetime;
}

namespace platform {

// HTTP over libcurl's multi interface. Nothing blocks: Send only queues the transfer, and the
// client moves every transfer on once per frame (it registers a frame pump with the engine
// loop while it exists), delivering progress and the one final callback on the main thread.
//
// A request given an owner (a component or object) is bound to its life: once the owner is
// destroyed the transfer is dropped at the next pump and none of its callbacks run, so a reply
// arriving after a scene change reaches nobody.
class HttpClient {
public:
    using RequestId = std::int64_t;
    struct Callbacks {
        std::function<void(const HttpResponse&)> onResponse;  // an answer, whatever its status
        std::function<void(const HttpFailure&)> onFailure;    // no answer to report
        std::function<void(const HttpProgress&)> onProgress;  // when the byte counts moved
    };
    // The request and response log lines (secrets masked); by default the engine's console.
    using LogSink = std::function<void(const std::string& line, bool isWarning)>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The client of the process, made at first use.
    static HttpClient& Shared();

    // Starts a request; exactly one of onResponse and onFailure follows on a later pump
    // (unless the owner dies first). Returns its id (never 0).
    RequestId Send(HttpRequest request, Callbacks callbacks, const engine::Lifetime* owner = nullptr);
    // Stops a request: its onFailure (Cancelled) follows at the next pump. False for an id that
    // is not running.
    bool Cancel(RequestId id);
    // Drops every request without calling anybody.
    void DropAll();

    // The latest byte counts of a running request, or nullopt.
    std::optional<HttpProgress> Progress(RequestId id) const;
    int inFlight() const;

    // Moves the transfers on and delivers what finished. The frame loop calls it.
    void Pump();

    void SetLogSink(LogSink sink);

    struct Transfer;  // one request on its way (private to the implementation)

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
