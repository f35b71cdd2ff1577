#pragma once
// A small SMTP peer on 127.0.0.1 that answers one connection from a script and records every byte
// it received. It runs on its own thread; each of its waits is bounded.
#include "tests/gensock/loopback.h"

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

struct PeerScript {
    // A reply that makes the peer fall silent: from that command on it answers nothing, and
    // reads on until the client closes or its bound runs out.
    static constexpr const char* kSilent = "(silent)";
    // The reply to each kind of command; an empty reply drops the connection instead.
    std::string greeting = "220 peer.test ready\r\n";
    // A peer that knows no extensions refuses EHLO, and the client falls back to HELO.
    std::string ehlo = "502 command not implemented\r\n";
    // The peer speaks no TLS: a reply of 220 here is only good for seeing what the client does
    // with the bytes that come with it.
    std::string starttls = "454 TLS not available\r\n";
    std::string helo = "250 peer.test\r\n";
    std::string mail = "250 sender ok\r\n";
    std::string rcpt = "250 recipient ok\r\n";
    std::string data = "354 end with <CRLF>.<CRLF>\r\n";
    std::string dataEnd = "250 queued\r\n";
    std::string quit = "221 bye\r\n";
    std::string rset = "250 reset\r\n";
    // The reply to BDAT n LAST, after its n bytes have been read.
    std::string bdat = "250 queued\r\n";
    // Replies for the n-th command of a verb (its first four letters; "DOT." for the end of data),
    // counted from 0 over the whole connection, in place of the reply above; past the end of the
    // list the reply above holds again.
    std::map<std::string, std::vector<std::string>> turns;
};

class CScriptedPeer {
public:
    explicit CScriptedPeer(PeerScript script = {});
    ~CScriptedPeer();

    std::string address() const { return m_listener.address(); }

    // Waits until the conversation is over (the client closed, the script dropped it, or a
    // bound ran out); a connection that has not been made by now never comes. Then the
    // accessors below hold everything.
    void Finish();

    bool connected() const { return m_connected; }
    // The command lines received, each with its line end; the data block is not among them.
    const std::vector<std::string>& commands() const { return m_commands; }
    // The bytes received after the 354 reply, up to and including the end of data, or the bytes
    // of a BDAT: of the first message.
    const std::string& data() const {
        static const std::string none;
        return m_messages.empty() ? none : m_messages.front();
    }
    // The same for every message of the connection, in order.
    const std::vector<std::string>& messages() const { return m_messages; }
    // Whether the client closed the connection (rather than the peer dropping it or a time-out).
    bool clientClosed() const { return m_clientClosed; }
    // The RCPT addresses, without "RCPT To: <" and ">\r\n".
    std::vector<std::string> recipients() const;

private:
    void Run();

    PeerScript m_script;
    CLoopbackListener m_listener;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    bool m_finished = false;
    bool m_connected = false;
    bool m_clientClosed = false;
    std::vector<std::string> m_commands;
    std::vector<std::string> m_messages;
};
