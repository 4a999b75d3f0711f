// The local socket through which a second start hands its link to the running game, and the
// opener of store addresses.

#include "platform/LocalLinkSocket.h"
#include "platform/UrlOpener.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::LocalLinkSocket;

TEST(LocalLinkSocket, LinksReachTheListenerInOrderAndNothingWithoutOne) {
    testsupport::TempDir dir("velmora-links");
    const auto path = dir / "links.sock";
    // The path has no socket yet, so a failed delivery is how a starting game learns that it is
    // the only one running.
    EXPECT_FALSE(LocalLinkSocket::Deliver(path, "velmorazuda://?token=a"));  // nobody listens

    LocalLinkSocket listener;
    ASSERT_TRUE(listener.Listen(path));
    EXPECT_TRUE(listener.Poll().empty());
    EXPECT_TRUE(LocalLinkSocket::Deliver(path, "velmorazuda://?token=a"));
    EXPECT_TRUE(LocalLinkSocket::Deliver(path, "velmorazuda://?token=b"));
    // Both links were accepted before this poll, so they wait at the listener until it asks. Poll
    // returns them in the order of delivery and empties the queue, which the next poll shows.
    EXPECT_EQ(listener.Poll(), (std::vector<std::string>{"velmorazuda://?token=a", "velmorazuda://?token=b"}));
    EXPECT_TRUE(listener.Poll().empty());

    // One line of bounded length only.
    EXPECT_FALSE(LocalLinkSocket::Deliver(path, "two\nlines"));
    // One byte over the limit is the shortest text that must be refused for its length.
    EXPECT_FALSE(LocalLinkSocket::Deliver(path, std::string(LocalLinkSocket::kMaxTextBytes + 1, 'x')));
    // A refused text must leave nothing behind, not even the part before its line break.
    EXPECT_TRUE(listener.Poll().empty());

    // A second game on the same folder does not take the socket over.
    LocalLinkSocket second;
    std::string error;
    // The listener above still holds the path, so Listen has to fail and put a reason into the
    // optional error string.
    EXPECT_FALSE(second.Listen(path, &error));
    EXPECT_FALSE(error.empty());

    // Closing also removes the socket file, so a later start finds the path free and its delivery
    // fails as it did at the beginning.
    listener.Close();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(LocalLinkSocket::Deliver(path, "velmorazuda://?token=c"));
}

TEST(LocalLinkSocket, ASocketFileLeftByAGameThatDiedIsReplaced) {
    testsupport::TempDir dir("velmora-links");
    const auto path = dir / "links.sock";
    {
        // The inner scope ends this listener before the path is reused.
        LocalLinkSocket dead;
        ASSERT_TRUE(dead.Listen(path));
    }
    std::ofstream(path) << "stale";  // a leftover file where the socket was
    LocalLinkSocket listener;
    // Listen has to tell a leftover from a live listener: here it replaces the file, while in the
    // test above the same call fails.
    ASSERT_TRUE(listener.Listen(path));
    EXPECT_TRUE(LocalLinkSocket::Deliver(path, "velmorazuda://?token=z"));
    EXPECT_EQ(listener.Poll(), std::vector<std::string>{"velmorazuda://?token=z"});
}

TEST(UrlOpener, OnlyWebAddressesAreHandedToTheSystem) {
    std::vector<std::string> opened;
    // The recorder holds a reference to the local list, so it must be cleared before the test
    // returns.
    platform::UrlOpener::SetRecorder([&](const std::string& url) { opened.push_back(url); });
    const std::pair<const char*, bool> cases[] = {
        {"https://store.example/velmora", true}, {"http://store.example/a?b=c", true},
        {"file:///etc/passwd", false},           {"velmorazuda://?token=x", false},
        {"https://a b", false},                  {"--help", false},
        {"", false},                             {"https://", false},
    };
    for (auto [url, openable] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(platform::UrlOpener::IsOpenable(url), openable);
        // Open has to give the same answer as the check, and a refused address must not reach the
        // recorder.
        EXPECT_EQ(platform::UrlOpener::Open(url), openable);
    }
    platform::UrlOpener::SetRecorder(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example/velmora", "http://store.example/a?b=c"}));
}

}  // namespace
