// The SMTP client's cost per message: preparing the transfer text, and a whole conversation with a
// peer on 127.0.0.1 through the socket library (found beside this program in the build folder).
#include "core/smtp/mail_settings.h"
#include "core/smtp/smtp_client.h"
#include "core/smtp/smtp_session.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A body of wrapped lines as the merge makes them: lone LF breaks and some lines starting with '.'.
std::string WrappedBody(std::size_t bytes) {
    std::string body;
    const std::string line = "Lorem ipsum dolor sit amet, consectetur adipiscing elit sed do.";
    for (std::size_t i = 0; body.size() < bytes; ++i)
        body += (i % 17 == 0 ? "." : "") + line + (i % 3 == 0 ? "\r\n" : "\n");
    return body;
}

// Header and body are built once, so only the conversion is timed. The byte rate counts the body
// as given, before any change to its line breaks or dots.
void BM_MessageTransferText(benchmark::State& state) {
    const std::string header = BuildHeader("me@example.test", "you@example.test", "Subject");
    const std::string body = WrappedBody(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(messageTransferText(header, body));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_MessageTransferText)->Arg(4 << 10)->Arg(1 << 20);

// Answers every command with success and swallows the data; one connection after the other.
class CSink {
public:
    // Binds to port 0, so the system picks a free port, which getsockname then reads back for
    // address(). The socket is listening before the thread starts, so a client may connect as soon
    // as the constructor returns; its connection waits in the queue until Serve accepts it.
    CSink() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        ::listen(m_fd, 8);
        m_thread = std::thread([this] { Serve(); });
    }
    // The thread is joined before the socket is closed, so Serve never polls a closed descriptor.
    // An idle Serve notices the flag within about 100 ms, when its poll times out; one in a
    // conversation must finish that first.
    ~CSink() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    void Serve() {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                // Converse may return at any point without closing the connection; that is done
                // here, in one place.
                Converse(c);
                ::close(c);
            }
        }
    }
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the program. A partial send counts as failure.
    static bool Say(int c, const char* text) {
        const std::string s = text;
        return ::send(c, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
    }
    // Reads commands and message data from one buffer, with inData telling which of the two comes
    // next. The buffer lives across reads because a line or the end of data may be split between
    // them. Ten seconds of silence, an error or a close by the peer ends the conversation.
    void Converse(int c) {
        std::string in;
        bool inData = false;
        char buffer[65536];
        if (!Say(c, "220 sink\r\n"))
            return;
        for (;;) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0)
                return;
            const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            in.append(buffer, static_cast<std::size_t>(n));
            // One read may bring several commands, or the end of a message together with the next
            // command, so this loop goes on until no complete piece is left.
            for (;;) {
                if (inData) {
                    // The mark is five bytes long, so at most its first four can be waiting at the
                    // end of the buffer: with CR LF dot CR kept, a lone LF in the next read
                    // completes it.
                    const auto end = in.find("\r\n.\r\n");
                    if (end == std::string::npos) {
                        // Keep only what could still be the start of the end of data.
                        if (in.size() > 4)
                            in.erase(0, in.size() - 4);
                        break;
                    }
                    // Removes the data with its five-byte end mark; what follows stays in the
                    // buffer as the next command.
                    in.erase(0, end + 5);
                    inData = false;
                    Say(c, "250 ok\r\n");
                    continue;
                }
                const auto eol = in.find("\r\n");
                if (eol == std::string::npos)
                    break;
                // Four characters are enough to tell DATA and QUIT from the rest, and the
                // comparison expects capitals. Any other command gets a plain 250.
                const std::string verb = in.substr(0, 4);
                in.erase(0, eol + 2);
                if (verb == "QUIT")
                    return;
                inData = verb == "DATA";
                Say(c, inData ? "354 go\r\n" : "250 ok\r\n");
            }
        }
    }

    int m_fd = -1;
    int m_port = 0;
    // Set by the destructor's thread and read by Serve's, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// One sink serves all passes. Each message goes to two recipients, but its body is counted once in
// the byte rate.
void BM_DeliverMessage(benchmark::State& state) {
    CSink sink;
    const SmtpSettings settings{{sink.address(), "me@example.test"}, {}};
    const std::string body = WrappedBody(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // After SkipWithError the loop has to be left by hand, so a failed delivery ends the run
        // instead of being timed as a fast one.
        if (!deliverMessage(settings, "you@example.test, them@example.test", "Subject", body)) {
            state.SkipWithError("the message was not sent");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_DeliverMessage)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
