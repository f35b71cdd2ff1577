// The socket library on its own, against peers on 127.0.0.1.
#include "core/gensock/gensock.h"
#include "core/gensock/host_port.h"
#include "tests/gensock/loopback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

constexpr int kWaitMs = 10000;

// Sets the socket time-out in milliseconds for one test (read by gensock_connect).
class ScopedSocketTimeout {
public:
    explicit ScopedSocketTimeout(const char* ms) {
        ::setenv("BREVOLIN_TEST_SOCKET_TIMEOUT_MS", ms, 1);
    }
    ~ScopedSocketTimeout() { ::unsetenv("BREVOLIN_TEST_SOCKET_TIMEOUT_MS"); }
};

// A connection from the library to a fresh listener, and the listener's side of it.
struct Pair {
    CLoopbackListener listener;
    gensock_socket client = nullptr;
    std::optional<CPeerSocket> peer;

    Pair() {
        EXPECT_EQ(gensock_connect(listener.address().c_str(), "smtp", &client), GENSOCK_OK);
        const int fd = listener.Accept(kWaitMs);
        EXPECT_GE(fd, 0);
        peer.emplace(fd);
    }
    ~Pair() {
        if (client)
            gensock_close(client);
    }
    // Reads n bytes through gensock_getchar; stops at the first failure, whose code goes to rc.
    std::string Read(std::size_t n, int* rc = nullptr) {
        std::string out;
        int last = GENSOCK_OK;
        while (out.size() < n) {
            char c = 0;
            last = gensock_getchar(client, 0, &c);
            if (last != GENSOCK_OK)
                break;
            out += c;
        }
        if (rc)
            *rc = last;
        return out;
    }
};

TEST(GensockHostPort, SplitsHostTexts) {
    struct Case {
        const char* text;
        bool valid;
        const char* host;
        const char* port;
    };
    const Case cases[] = {
        {"mail.example.test", true, "mail.example.test", ""},
        {"mail.example.test:2525", true, "mail.example.test", "2525"},
        {"127.0.0.1:25", true, "127.0.0.1", "25"},
        {"[::1]:2525", true, "::1", "2525"},
        {"[::1]", true, "::1", ""},
        {"::1", true, "::1", ""},
        {"fe80::1:2525", true, "fe80::1:2525", ""},
        {"", false, "", ""},
        {"host:", false, "", ""},
        {":25", false, "", ""},
        {"host:0", false, "", ""},
        {"host:65536", false, "", ""},
        {"host:25x", false, "", ""},
        {"[::1", false, "", ""},
        {"[]:25", false, "", ""},
        {"[::1]x", false, "", ""},
        {"[::1]:", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto split = gensock_detail::splitHostPort(c.text);
        ASSERT_EQ(split.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(split->host, c.host);
            EXPECT_EQ(split->port, c.port);
        }
    }
}

TEST(GensockConnect, ServiceNamesNumbersAndFailures) {
    CLoopbackListener listener;
    const std::string port = std::to_string(listener.port());
    gensock_socket s = nullptr;

    // A port number as the service.
    ASSERT_EQ(gensock_connect("127.0.0.1", port.c_str(), &s), GENSOCK_OK);
    ASSERT_NE(s, nullptr);
    EXPECT_GE(listener.Accept(kWaitMs), 0);
    EXPECT_EQ(gensock_close(s), GENSOCK_OK);

    // A port in the host text wins over the service, even one that no services list knows.
    s = nullptr;
    ASSERT_EQ(gensock_connect(listener.address().c_str(), "no-such-service-here", &s), GENSOCK_OK);
    EXPECT_GE(listener.Accept(kWaitMs), 0);
    EXPECT_EQ(gensock_close(s), GENSOCK_OK);

    struct Case {
        std::string host;
        const char* service;
        int rc;
    };
    CLoopbackListener refusing(/*listening=*/false);
    const Case failures[] = {
        {"127.0.0.1", "no-such-service-here", GENSOCK_ERR_SERVICE},
        {"127.0.0.1", "", GENSOCK_ERR_SERVICE},
        {refusing.address(), "smtp", GENSOCK_ERR_CONNECT},
        {"", "25", GENSOCK_ERR_ARGUMENT},
        {"127.0.0.1:99999", "25", GENSOCK_ERR_ARGUMENT},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.host + " / " + c.service);
        s = reinterpret_cast<gensock_socket>(&s);
        EXPECT_EQ(gensock_connect(c.host.c_str(), c.service, &s), c.rc);
        EXPECT_EQ(s, nullptr);
    }
    EXPECT_EQ(gensock_connect(nullptr, "25", &s), GENSOCK_ERR_ARGUMENT);
    EXPECT_EQ(gensock_connect("127.0.0.1", "25", nullptr), GENSOCK_ERR_ARGUMENT);
}

TEST(GensockData, BytesTravelWholeAndInOrder) {
    Pair p;
    ASSERT_NE(p.client, nullptr);

    // Bytes taken into the send buffer go out before a later direct send.
    ASSERT_EQ(gensock_put_data_buffered(p.client, "A", 1), GENSOCK_OK);
    ASSERT_EQ(gensock_put_data_buffered(p.client, "BCD", 3), GENSOCK_OK);
    ASSERT_EQ(gensock_put_data(p.client, "EF\n", 3), GENSOCK_OK);
    std::string got;
    ASSERT_TRUE(p.peer->ReadUntil("\n", got, kWaitMs));
    EXPECT_EQ(got, "ABCDEF\n");

    // A large buffered transfer, far beyond the send buffer, arrives complete after the flush.
    std::string big;
    for (int i = 0; i < 300000; ++i)
        big += static_cast<char>('a' + i % 26);
    big += "\n";
    auto received = std::async(std::launch::async, [&] {
        std::string bytes;
        p.peer->ReadUntil("\n", bytes, kWaitMs);
        return bytes;
    });
    for (char c : big)
        ASSERT_EQ(gensock_put_data_buffered(p.client, &c, 1), GENSOCK_OK);
    ASSERT_EQ(gensock_put_data_flush(p.client), GENSOCK_OK);
    EXPECT_EQ(received.get(), big);

    // Reading: bytes of every value, across many refills of the receive buffer.
    std::string sent;
    for (int i = 0; i < 100000; ++i)
        sent += static_cast<char>(i % 256);
    ASSERT_TRUE(p.peer->Write(sent));
    EXPECT_EQ(p.Read(sent.size()), sent);
}

TEST(GensockData, ReadsEndWhenThePeerCloses) {
    Pair p;
    ASSERT_TRUE(p.peer->Write("221 bye\r\n"));
    p.peer->Close();
    int rc = GENSOCK_OK;
    EXPECT_EQ(p.Read(1000, &rc), "221 bye\r\n");
    EXPECT_EQ(rc, GENSOCK_ERR_CLOSED);
}

TEST(GensockData, NoWaitReadReportsMissingData) {
    Pair p;
    char c = 0;
    EXPECT_EQ(gensock_getchar(p.client, 1, &c), GENSOCK_ERR_NO_DATA);
    ASSERT_TRUE(p.peer->Write("x"));
    EXPECT_EQ(gensock_getchar(p.client, 0, &c), GENSOCK_OK);
    EXPECT_EQ(c, 'x');
}

TEST(GensockData, WaitingForAReplySendsWhatIsBuffered) {
    Pair p;
    // The peer answers only once the command has arrived; the read must not wait for a flush
    // that nobody will make.
    std::thread answer([&] {
        std::string command;
        if (p.peer->ReadUntil("\r\n", command, kWaitMs) && command == "NOOP\r\n")
            p.peer->Write("250 ok\r\n");
    });
    ASSERT_EQ(gensock_put_data_buffered(p.client, "NOOP\r\n", 6), GENSOCK_OK);
    EXPECT_EQ(p.Read(8), "250 ok\r\n");
    answer.join();
}

TEST(GensockData, WritingToAResetConnectionFails) {
    Pair p;
    p.peer->Reset();
    // The first writes may still be taken by the system; the reset must surface as an error,
    // not as a signal that ends the program.
    int rc = GENSOCK_OK;
    const std::string chunk(4096, 'x');
    for (int i = 0; i < 1000 && rc == GENSOCK_OK; ++i) {
        rc = gensock_put_data(p.client, chunk.data(), chunk.size());
        if (rc == GENSOCK_OK)
            ::usleep(1000);
    }
    EXPECT_EQ(rc, GENSOCK_ERR_WRITE);
}

TEST(GensockTimeout, SilentPeerEndsReadsAndWrites) {
    ScopedSocketTimeout fifth("200");
    Pair p;
    char c = 0;
    EXPECT_EQ(gensock_getchar(p.client, 0, &c), GENSOCK_ERR_TIMEOUT);

    // A peer that takes nothing: the system's buffers fill up and the write gives up.
    const std::string chunk(1 << 20, 'x');
    int rc = GENSOCK_OK;
    for (int i = 0; i < 256 && rc == GENSOCK_OK; ++i)
        rc = gensock_put_data(p.client, chunk.data(), chunk.size());
    EXPECT_EQ(rc, GENSOCK_ERR_TIMEOUT);
}

TEST(GensockHostName, CopiesTheMachineName) {
    char expected[256] = {};
    ASSERT_EQ(::gethostname(expected, sizeof expected - 1), 0);
    char name[1024];
    ASSERT_EQ(gensock_gethostname(name, sizeof name), GENSOCK_OK);
    EXPECT_STREQ(name, expected);

    const std::size_t length = std::string(expected).size();
    EXPECT_EQ(gensock_gethostname(name, static_cast<int>(length)), GENSOCK_ERR_HOSTNAME);
    EXPECT_EQ(gensock_gethostname(name, static_cast<int>(length + 1)), GENSOCK_OK);
    EXPECT_EQ(gensock_gethostname(nullptr, 10), GENSOCK_ERR_ARGUMENT);
    EXPECT_EQ(gensock_gethostname(name, 0), GENSOCK_ERR_ARGUMENT);
}

TEST(GensockArguments, NoConnectionIsAnError) {
    char c = 0;
    EXPECT_EQ(gensock_getchar(nullptr, 0, &c), GENSOCK_ERR_ARGUMENT);
    EXPECT_EQ(gensock_put_data(nullptr, "x", 1), GENSOCK_ERR_ARGUMENT);
    EXPECT_EQ(gensock_put_data_buffered(nullptr, "x", 1), GENSOCK_ERR_ARGUMENT);
    EXPECT_EQ(gensock_put_data_flush(nullptr), GENSOCK_ERR_ARGUMENT);
    EXPECT_EQ(gensock_close(nullptr), GENSOCK_ERR_ARGUMENT);
}

} // namespace
