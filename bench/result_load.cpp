// A load generator for the reference server's result endpoint that can drive far more than one
// server process serves: many connections on a few threads (epoll), each connection one device
// with its own guest account and one request in flight, posting whole plays
// ("result/entireRoundAnswer") as fast as they are answered. Prints requests per second and the
// 50th / 99th percentile latency of the measured window.
//
//   result_load [--target 127.0.0.1:8765] [--connections 64] [--threads 2] [--seconds 5] [--warmup 1]
//               [--new-connection] [--path /api/version]
//
// --new-connection opens a connection for every request (as the game does, the latency then
// includes the connect); without it a connection is kept alive between requests (a balancer in
// front of the servers still opens one to a server for every request). --path posts "{}" to
// another endpoint instead (the load generator's own cost against an endpoint without a store).
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One run's settings. The workers keep a reference to them, so they must stay alive and unchanged
// until the threads are joined.
struct Options {
    std::string host = "127.0.0.1";
    int port = 8765;
    int connections = 64;
    int threads = 2;
    double seconds = 5;
    double warmup = 1;
    bool newConnection = false;
    std::string path;  // empty: the result endpoint
};

// Takes a dotted IPv4 address only: inet_pton looks up no names, so "localhost" ends the program
// with code 2.
sockaddr_in Address(const Options& o) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(o.port));
    if (inet_pton(AF_INET, o.host.c_str(), &a.sin_addr) != 1) {
        std::fprintf(stderr, "not an IPv4 address: %s\n", o.host.c_str());
        std::exit(2);
    }
    return a;
}

// HTTP/1.1 keeps a connection open by default, so a header is needed only to ask for the opposite.
// Content-Length is the body's size in bytes.
std::string Request(const Options& o, const std::string& path, const std::string& type, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: " + o.host + ":" + std::to_string(o.port) + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + (o.newConnection ? "\r\nConnection: close" : "") + "\r\n\r\n" + body;
}

// A whole response in `in`: its status, whether the server ends the connection, and its body.
struct Response {
    int status = 0;
    bool closes = false;
    std::string body;
};

// The length of the first complete response in `in`, or 0 while it is incomplete.
std::size_t Complete(const std::string& in, Response* out) {
    // The blank line ends the head. Until it has arrived, nothing can be said about the body's
    // length.
    auto end = in.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    std::string head = in.substr(0, end);
    // Header names are case-insensitive, so the search runs on a lower-cased copy; the body is cut
    // from the untouched input.
    for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t length = 0;
    // The leading line break makes the name match only at the start of a header line, and 17 is
    // the length of the searched text. Without this header the length stays 0 and the response
    // ends with its head.
    if (auto at = head.find("\r\ncontent-length:"); at != std::string::npos) length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
    // With a head of 100 bytes and a body of 20, the response is complete at 124 bytes, the blank
    // line's 4 included.
    if (in.size() < end + 4 + length) return 0;
    // In "http/1.1 200 ok" the code starts at index 9; a head too short to hold one gives status
    // 0.
    out->status = head.size() > 12 ? std::atoi(head.c_str() + 9) : 0;
    out->closes = head.find("\r\nconnection: close") != std::string::npos;
    out->body = in.substr(end + 4, length);
    return end + 4 + length;
}

// One request on a new blocking connection (the guest logins before the load starts).
std::optional<Response> Blocking(const Options& o, const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Address(o);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0) ::close(fd);
        return std::nullopt;
    }
    std::size_t sent = 0;
    while (sent < request.size()) {
        ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        // A failed send is not reported here: the receive loop below finds the broken connection
        // and returns nullopt.
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    std::string in;
    char buffer[16384];
    Response response;
    // The whole input is examined again after each read, and the loop ends on the response's
    // length, without waiting for the server to close.
    while (!Complete(in, &response)) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            ::close(fd);
            return std::nullopt;
        }
        in.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return response;
}

// The number n varies the play: n = 10 gives 2 stars, a time of 10 and question 1003. Stars stay
// within 0 to 3 and questions within 1001 to 1008.
std::string Play(const std::string& token, long n) {
    nlohmann::ordered_json trial = {{"answer", nlohmann::ordered_json::array({{{"order", 1}, {"actionId", 7}, {"count", 0}, {"condition", 0},
                                                                              {"child", nlohmann::ordered_json::array()}}})},
                                    {"starCollected", n % 4},
                                    {"collectablesCollected", 1},
                                    {"timeSpend", n},
                                    {"order", 1}};
    nlohmann::ordered_json body = {{"token", token},
                                   {"lang", "en"},
                                   {"questionId", std::to_string(1001 + n % 8)},
                                   {"status", "complete"},
                                   {"difficulty", "2"},
                                   {"trialsList", nlohmann::ordered_json::array({trial})}};
    return body.dump();
}

// One device and its request in flight. The phase follows from the fields: connecting first, then
// sending while written is less than out's size, then receiving into in.
struct Connection {
    int fd = -1;
    std::string token;
    long n = 0;
    std::string out;
    std::size_t written = 0;
    std::string in;
    // Set when a request is first sent and kept over a resend, so the latency includes the broken
    // attempts.
    Clock::time_point start;
    bool connecting = false;
};

// Each worker fills its own tally without locks; main merges them after the join.
struct Tally {
    std::vector<double> latenciesMs;
    long failures = 0;
    long reconnects = 0;
};

// The event loop of one thread, which alone touches its connections. Epoll holds raw pointers to
// them, so they live in unique_ptrs, whose targets do not move when the vector grows.
class Worker {
public:
    Worker(const Options& o, std::vector<std::string> tokens, Clock::time_point measureFrom, Clock::time_point until)
        : o_(o), address_(Address(o)), measureFrom_(measureFrom), until_(until) {
        epoll_ = ::epoll_create1(0);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            auto c = std::make_unique<Connection>();
            c->token = std::move(tokens[i]);
            // Spaces the play numbers within a worker 100 million apart, plus a clock offset below
            // a million that varies the start between runs: the connection at index 2 begins
            // somewhere from 200,000,000 to 200,999,999.
            c->n = static_cast<long>(i) * 100000000L + static_cast<long>(Clock::now().time_since_epoch().count() % 1000000);
            connections_.push_back(std::move(c));
        }
    }
    ~Worker() {
        for (auto& c : connections_)
            if (c->fd >= 0) ::close(c->fd);
        ::close(epoll_);
    }

    Tally Run() {
        for (auto& c : connections_) Send(*c);
        // A connection has one socket in epoll at a time, so a round brings at most one event for
        // each; the extra slot keeps the size above zero, which epoll_wait demands.
        std::vector<epoll_event> events(connections_.size() + 1);
        while (Clock::now() < until_) {
            // The 100 ms timeout lets the loop notice the end of the run even when no socket
            // becomes ready.
            int ready = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 100);
            for (int i = 0; i < ready; ++i) Step(*static_cast<Connection*>(events[i].data.ptr), events[i].events);
        }
        return std::move(tally_);
    }

private:
    void Open(Connection& c) {
        // Non-blocking, so that one slow connect does not hold up the thread's other connections.
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        int yes = 1;
        ::setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // Only EINPROGRESS leaves a result to fetch later. A connect that fails at once leaves
        // connecting false, and the send in Step then fails and leads to Resend.
        c.connecting = ::connect(c.fd, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0 && errno == EINPROGRESS;
        epoll_event e{};
        // Writability reports the end of a pending connect, good or bad, as well as room for the
        // request.
        e.events = EPOLLOUT;
        e.data.ptr = &c;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &e);
    }
    void Close(Connection& c) {
        // Makes a second call harmless; the -1 set below also tells Send to open a new socket.
        if (c.fd < 0) return;
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
        ::close(c.fd);
        c.fd = -1;
    }
    // Replaces the whole event mask of a socket that Open has already registered.
    void Watch(Connection& c, uint32_t what) {
        epoll_event e{};
        e.events = what;
        e.data.ptr = &c;
        ::epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &e);
    }

    void Send(Connection& c) {
        // The play number advances here only, so a resend repeats the same play.
        c.out = o_.path.empty() ? Request(o_, "/api/result/entireRoundAnswer", "application/json", Play(c.token, c.n++))
                                : Request(o_, o_.path, "application/json", "{}");
        c.written = 0;
        c.in.clear();
        // Taken before Open, so that the latency of a new connection includes its connect.
        c.start = Clock::now();
        if (c.fd < 0)
            Open(c);
        else
            Watch(c, EPOLLOUT);
    }

    // The connection broke before its answer: the same request again on a new one.
    void Resend(Connection& c) {
        // out and start stay as they are: the same bytes go out again and the clock keeps running
        // from the first attempt.
        Close(c);
        ++tally_.reconnects;
        c.written = 0;
        c.in.clear();
        Open(c);
    }

    // Moves one connection on by one event. Every path either waits for more events or puts a
    // request back on its way, so the connection never goes idle.
    void Step(Connection& c, uint32_t what) {
        if (c.connecting) {
            // A finished non-blocking connect leaves its outcome in SO_ERROR; writability alone
            // does not mean success.
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0) {
                // Counted during the warm-up too, whereas a bad answer counts only inside the
                // measured window.
                ++tally_.failures;
                Resend(c);
                return;
            }
            c.connecting = false;
        }
        if (c.written < c.out.size()) {
            // Errors and hang-ups go on to send, whose failure leads to the resend.
            if (!(what & (EPOLLOUT | EPOLLERR | EPOLLHUP))) return;
            // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
            // SIGPIPE that would end the process.
            ssize_t n = ::send(c.fd, c.out.data() + c.written, c.out.size() - c.written, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) {
                Resend(c);
                return;
            }
            c.written += static_cast<std::size_t>(n);
            // Epoll is level-triggered: left on EPOLLOUT, a socket with room to write would wake
            // the loop without pause while the answer is awaited.
            if (c.written == c.out.size()) Watch(c, EPOLLIN);
            return;
        }
        char buffer[16384];
        // Reads until the response is complete or the socket is drained; a partial answer stays in
        // c.in for the next event.
        for (;;) {
            ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) {
                // A kept-alive connection the other side closed before answering.
                Resend(c);
                return;
            }
            c.in.append(buffer, static_cast<std::size_t>(n));
            Response response;
            if (Complete(c.in, &response) == 0) continue;
            auto end = Clock::now();
            // The result endpoint must also return a result id, as status 200 alone does not prove
            // the play was accepted; for another path the status decides.
            bool good = response.status == 200 && (!o_.path.empty() || response.body.find("\"resultId\"") != std::string::npos);
            // Both ends must lie in the window. With a warm-up of 1 s, a request sent at 0.9 s and
            // answered at 1.1 s is left out.
            if (c.start >= measureFrom_ && end <= until_) {
                if (good)
                    tally_.latenciesMs.push_back(std::chrono::duration<double, std::milli>(end - c.start).count());
                else
                    ++tally_.failures;
            }
            // Must come before Send, which opens a new socket only when the old one is gone.
            if (o_.newConnection || response.closes) Close(c);
            Send(c);
            return;
        }
    }

    const Options& o_;
    sockaddr_in address_;
    Clock::time_point measureFrom_, until_;
    int epoll_ = -1;
    std::vector<std::unique_ptr<Connection>> connections_;
    Tally tally_;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the following argument by advancing the loop's own index, so a value is not
        // read as an option.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--target") {
            std::string t = next();
            auto colon = t.rfind(':');
            o.host = t.substr(0, colon);
            o.port = std::atoi(t.c_str() + colon + 1);
        } else if (a == "--connections") {
            // atoi gives 0 for text that is no number, which becomes 1 here.
            o.connections = std::max(1, std::atoi(next().c_str()));
        } else if (a == "--threads") {
            o.threads = std::max(1, std::atoi(next().c_str()));
        } else if (a == "--seconds") {
            o.seconds = std::atof(next().c_str());
        } else if (a == "--warmup") {
            o.warmup = std::atof(next().c_str());
        } else if (a == "--new-connection") {
            o.newConnection = true;
        } else if (a == "--path") {
            o.path = next();
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            std::exit(2);
        }
    }
    // Leaves no thread without a connection: 8 threads for 2 connections become 2.
    o.threads = std::min(o.threads, o.connections);
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    Options o = Parse(argc, argv);
    // One entry per connection even with --path, where the tokens stay empty: the number of tokens
    // a worker gets decides how many connections it makes.
    std::vector<std::string> tokens(static_cast<std::size_t>(o.connections));
    if (o.path.empty()) {
        Options login = o;
        login.newConnection = true;
        for (auto& token : tokens) {
            auto answer = Blocking(login, Request(login, "/api/user/login/guest", "application/x-www-form-urlencoded", ""));
            // With exceptions off, a malformed body gives a discarded value, which fails the
            // is_object check below.
            auto json = answer ? nlohmann::json::parse(answer->body, nullptr, false) : nlohmann::json();
            if (!answer || answer->status != 200 || !json.is_object() || !json["result"].is_object() ||
                !json["result"]["userToken"].is_string()) {
                std::fprintf(stderr, "no guest login at %s:%d\n", o.host.c_str(), o.port);
                return 1;
            }
            token = json["result"]["userToken"].get<std::string>();
        }
    }
    // Taken after the logins, so they use up neither warm-up nor measured time.
    auto start = Clock::now();
    auto measureFrom = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.warmup));
    auto until = measureFrom + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    // Sized before the threads start, so each can write its own slot without a lock or a
    // reallocation.
    std::vector<Tally> tallies(static_cast<std::size_t>(o.threads));
    std::vector<std::thread> threads;
    for (int t = 0; t < o.threads; ++t) {
        std::vector<std::string> mine;
        // Deals the connections out in turn: 5 on 2 threads gives 0, 2, 4 and 1, 3.
        for (int i = t; i < o.connections; i += o.threads) mine.push_back(tokens[static_cast<std::size_t>(i)]);
        // t is captured by value because the loop changes it while the thread runs.
        threads.emplace_back([&, t, mine = std::move(mine)]() mutable {
            Worker worker(o, std::move(mine), measureFrom, until);
            tallies[static_cast<std::size_t>(t)] = worker.Run();
        });
    }
    for (auto& t : threads) t.join();
    std::vector<double> all;
    long failures = 0, reconnects = 0;
    for (auto& t : tallies) {
        all.insert(all.end(), t.latenciesMs.begin(), t.latenciesMs.end());
        failures += t.failures;
        reconnects += t.reconnects;
    }
    // Covers the whole process so far, logins and warm-up included.
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    double cpuSeconds = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                        static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    std::sort(all.begin(), all.end());
    // Indexes the sorted latencies, capped at the last: of 150 values, p50 is the one at index 75
    // and p99 the one at index 148.
    auto at = [&](double q) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<std::size_t>(q * static_cast<double>(all.size())))]; };
    // The CPU time spans warm-up and window, so the measured count is scaled up to both: 10,000
    // requests in 5 s after a 1 s warm-up count as 12,000.
    std::printf("%d connections on %d threads%s: %zu requests in %.1f s, %.0f rps, p50 %.3f ms, p99 %.3f ms, max %.3f ms, %ld failed, %ld "
                "reconnects, load CPU %.0f µs per request\n",
                o.connections, o.threads, o.newConnection ? ", a new connection per request" : ", kept alive", all.size(), o.seconds,
                static_cast<double>(all.size()) / o.seconds, at(0.50), at(0.99), all.empty() ? 0.0 : all.back(), failures, reconnects,
                all.empty() ? 0.0 : cpuSeconds / (static_cast<double>(all.size()) * (o.warmup + o.seconds) / o.seconds) * 1e6);
    // Reconnects alone do not fail the run; a failure or an empty measurement does.
    return all.empty() || failures > 0 ? 1 : 0;
}
