// The server's HTTP layer stops at once: connections waiting between requests or in the middle
// of one do not hold the stop, and a request being answered is still answered.
#include "server/HttpServer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A plain TCP connection to 127.0.0.1:port.
int Connect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(HttpServerTest, StopsAtOnceWhateverItsConnectionsWaitForAndAnswersTheRequestInHand) {
    server::HttpServer http;
    // Timeouts far longer than the test may take: a stop that waited for them would never end in time.
    http.set_keep_alive_timeout(3600);
    http.set_read_timeout(3600, 0);
    std::mutex lock;
    std::condition_variable changed;
    bool inHandler = false, release = false;
    http.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    http.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock<std::mutex> hold(lock);
        inHandler = true;
        changed.notify_all();
        changed.wait(hold, [&] { return release; });
        res.set_content("answered", "text/plain");
    });
    const int port = http.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { http.listen_after_bind(); });
    struct Ending {
        server::HttpServer& http;
        std::thread& serving;
        ~Ending() {
            http.stop();
            if (serving.joinable()) serving.join();
        }
    } ending{http, serving};
    while (!http.is_running()) std::this_thread::sleep_for(1ms);

    // A client that keeps its connection open after an answer.
    httplib::Client idle("127.0.0.1", port);
    idle.set_keep_alive(true);
    auto first = idle.Get("/hello");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->body, "hello");
    // A second answer on the same connection: keeping it alive still works.
    auto second = idle.Get("/hello");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body, "hello");
    // One that has sent half a request.
    const int half = Connect(port);
    ASSERT_GE(half, 0);
    const char partial[] = "GET /hello HTTP/1.1\r\nHost: x\r\n";
    ASSERT_EQ(::send(half, partial, sizeof partial - 1, 0), static_cast<ssize_t>(sizeof partial - 1));
    // And one whose request is being answered when the stop comes.
    auto slow = std::async(std::launch::async, [port] {
        httplib::Client c("127.0.0.1", port);
        c.set_keep_alive(true);
        return c.Get("/slow");
    });
    {
        std::unique_lock<std::mutex> hold(lock);
        ASSERT_TRUE(changed.wait_for(hold, 60s, [&] { return inHandler; }));
    }

    auto stopped = std::async(std::launch::async, [&] {
        http.stop();
        serving.join();
    });
    // The stop has begun once the port takes no new connection.
    for (int fd; (fd = Connect(port)) >= 0;) {
        ::close(fd);
        std::this_thread::sleep_for(1ms);
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        release = true;
    }
    changed.notify_all();
    ASSERT_EQ(stopped.wait_for(60s), std::future_status::ready) << "the stop waits for its connections' timeouts";
    auto answered = slow.get();
    ASSERT_TRUE(answered) << "the request in hand was dropped";
    EXPECT_EQ(answered->status, 200);
    EXPECT_EQ(answered->body, "answered");
    ::close(half);
}

}  // namespace
