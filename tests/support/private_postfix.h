#pragma once
// A Postfix submission service of the test's own on 127.0.0.1: its configuration, queue, data,
// log and login database in a temporary folder, its master daemon started directly (`master -c
// DIR -d`, on a queue laid out as the postfix command would lay it out) and stopped with the
// object. It offers STARTTLS (with the certificate given), AUTH PLAIN and LOGIN
// after it (Cyrus SASL with a sasldb file in the folder), PIPELINING and CHUNKING, accepts mail
// only from a client that logged in, and throws every message away with the discard transport,
// which logs each recipient it took. The system's own Postfix, its configuration and its queue
// are never touched.
//
//     PrivatePostfix::Options options;               // user ann, password secret
//     options.authRatePerMinute = 3;
//     PrivatePostfix postfix(options);
//     if (const QString why = PrivatePostfix::unavailable(); !why.isEmpty()) GTEST_SKIP() << why;
//     ASSERT_TRUE(postfix.start(cert, key)) << postfix.error();
//     ... send to postfix.address() ...
//     postfix.waitForDelivered(10);
//
// Postfix's master must run as root. Should the test process die without its destructors, a
// watchdog started beside Postfix stops it all the same.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <string>

class PrivatePostfix {
public:
    struct Options {
        std::string user = "ann";
        std::string password = "secret";
        // smtpd_client_auth_rate_limit: logins a client may try a minute; 0 for no limit.
        int authRatePerMinute = 0;
        // Whether CHUNKING is offered (smtpd_discard_ehlo_keywords leaves it out otherwise).
        bool chunking = true;
        // A message whose header holds this line exactly is refused at the end of its data
        // ("550 5.7.1 refused for the test"), by the cleanup daemon's header_checks.
        std::string refuseHeader;
    };

    explicit PrivatePostfix(Options options);
    ~PrivatePostfix();
    PrivatePostfix(const PrivatePostfix&) = delete;
    PrivatePostfix& operator=(const PrivatePostfix&) = delete;

    // Why no private Postfix can run here (not root, a program or SASL module missing); empty
    // when it can.
    static QString unavailable();

    // Writes the folder and starts Postfix; true once it takes connections.
    bool start(const QString& certFile, const QString& keyFile);
    void stop();
    const QString& error() const { return m_error; }

    int port() const { return m_port; }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }

    // The log, as Postfix wrote it so far.
    std::string log() const;
    // The recipients the discard transport took so far.
    int delivered() const;
    // The connections that ended after a login Postfix accepted.
    int logins() const;
    // Waits until at least count recipients were taken; false when they were not within
    // timeoutMs.
    bool waitForDelivered(int count, int timeoutMs = 10000) const;

private:
    bool fail(const QString& why);
    bool run(const QString& program, const QStringList& arguments, const QByteArray& input = {});
    QString path(const char* name) const { return m_dir.filePath(name); }

    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_master;
    int m_port = 0;
    bool m_started = false;
    QString m_error;
};
