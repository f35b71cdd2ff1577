#include "tests/support/private_postfix.h"

#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdint>
#include <ctime>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

const char* const kPostfix = "/usr/sbin/postfix";
// The master daemon, started directly: the postfix command's start checks the whole installation
// first, which takes over a second a start.
const char* const kMaster = "/usr/lib/postfix/sbin/master";
const char* const kSaslPasswd = "/usr/sbin/saslpasswd2";
// Debian's Cyrus SASL modules: the sasldb lookup, PLAIN and LOGIN.
const char* const kSaslModules[] = {
    "/usr/lib/x86_64-linux-gnu/sasl2/libsasldb.so",
    "/usr/lib/x86_64-linux-gnu/sasl2/libplain.so",
    "/usr/lib/x86_64-linux-gnu/sasl2/liblogin.so",
};

// Writes a configuration file dated a minute back: Postfix waits while its configuration is
// newer than a second or two (it may still be being edited), which would cost every start that.
bool writeText(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0)
        return false;
    f.close();
    const std::time_t then = std::time(nullptr) - 60;
    const utimbuf times{then, then};
    return ::utime(QFile::encodeName(path).constData(), &times) == 0;
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

PrivatePostfix::PrivatePostfix(Options options) : m_options(std::move(options)) {}

PrivatePostfix::~PrivatePostfix() {
    stop();
}

QString PrivatePostfix::unavailable() {
    if (::geteuid() != 0)
        return QStringLiteral("a private Postfix needs root: its master process starts as root");
    if (!QFile::exists(kPostfix) || !QFile::exists(kMaster))
        return QStringLiteral("Postfix is not installed (%1, %2)").arg(kPostfix, kMaster);
    if (!QFile::exists(kSaslPasswd))
        return QStringLiteral("saslpasswd2 is not installed (package sasl2-bin)");
    for (const char* module : kSaslModules)
        if (!QFile::exists(module))
            return QStringLiteral("the Cyrus SASL module %1 is missing (packages "
                                  "libsasl2-modules, libsasl2-modules-db)")
                .arg(module);
    if (::getpwnam("postfix") == nullptr || ::getgrnam("postdrop") == nullptr)
        return QStringLiteral("the user postfix or the group postdrop is missing");
    return {};
}

bool PrivatePostfix::fail(const QString& why) {
    m_error = why;
    return false;
}

bool PrivatePostfix::run(const QString& program, const QStringList& arguments,
                         const QByteArray& input) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(10000))
        return fail(program + QStringLiteral(" could not be started"));
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return fail(QStringLiteral("%1 %2 failed: %3")
                        .arg(program, arguments.join(QLatin1Char(' ')),
                             QString::fromLocal8Bit(p.readAll())));
    return true;
}

bool PrivatePostfix::start(const QString& certFile, const QString& keyFile) {
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const passwd* owner = ::getpwnam("postfix");
    if (owner == nullptr)
        return fail(QStringLiteral("no user postfix"));
    const QString dir = m_dir.path();
    // The daemons run as postfix: they walk into the folder, own the data folder and read the
    // login database. The key stays root's: smtpd reads it before it drops its privileges.
    if (::chmod(QFile::encodeName(dir).constData(), 0755) != 0 ||
        !QDir(dir).mkpath(QStringLiteral("conf/sasl")) ||
        !QDir(dir).mkpath(QStringLiteral("queue")) || !QDir(dir).mkpath(QStringLiteral("data")) ||
        ::chown(QFile::encodeName(path("data")).constData(), owner->pw_uid, owner->pw_gid) != 0)
        return fail(QStringLiteral("cannot lay out ") + dir);
    if (!QFile::copy(certFile, path("cert.pem")) || !QFile::copy(keyFile, path("key.pem")))
        return fail(QStringLiteral("cannot copy the certificate into ") + dir);

    m_port = freeLoopbackPort();
    const QString limit = m_options.authRatePerMinute > 0
                              ? QString::number(m_options.authRatePerMinute)
                              : QStringLiteral("0");
    // Every path the instance uses is in the folder; mail goes nowhere but to discard, which
    // logs each recipient with status=sent. Limits count for 127.0.0.1 too (no exceptions).
    const QString mainCf =
        QStringLiteral("compatibility_level = 3.6\n"
                       "queue_directory = %1/queue\n"
                       "data_directory = %1/data\n"
                       "maillog_file = %1/maillog\n"
                       "maillog_file_prefixes = %1\n"
                       "mail_owner = postfix\n"
                       "setgid_group = postdrop\n"
                       "myhostname = postfix.brevolin.test\n"
                       "mydomain = brevolin.test\n"
                       "myorigin = brevolin.test\n"
                       "mydestination =\n"
                       "mynetworks = 127.0.0.0/8\n"
                       "inet_interfaces = 127.0.0.1\n"
                       "inet_protocols = ipv4\n"
                       "relayhost =\n"
                       "default_transport = discard\n"
                       "local_transport = discard\n"
                       "relay_transport = discard\n"
                       "virtual_transport = discard\n"
                       "alias_maps =\n"
                       "alias_database =\n"
                       "biff = no\n"
                       "smtpd_tls_security_level = may\n"
                       "smtpd_tls_cert_file = %1/cert.pem\n"
                       "smtpd_tls_key_file = %1/key.pem\n"
                       "smtpd_tls_auth_only = yes\n"
                       "smtpd_sasl_auth_enable = yes\n"
                       "smtpd_sasl_type = cyrus\n"
                       "smtpd_sasl_path = smtpd\n"
                       "cyrus_sasl_config_path = %1/conf/sasl\n"
                       "smtpd_sasl_local_domain = brevolin.test\n"
                       "smtpd_relay_restrictions = permit_sasl_authenticated, reject\n"
                       "smtpd_client_auth_rate_limit = %2\n"
                       "smtpd_client_event_limit_exceptions =\n"
                       "anvil_rate_time_unit = 60s\n")
            .arg(dir, limit);
    QString extra;
    if (!m_options.chunking)
        extra += QStringLiteral("smtpd_discard_ehlo_keywords = chunking\n");
    if (!m_options.refuseHeader.empty()) {
        QString pattern;
        for (const QChar c : QString::fromStdString(m_options.refuseHeader))
            pattern += QStringLiteral(".[]{}()*+?^$|\\/").contains(c) ? QStringLiteral("\\") + c
                                                                      : QString(c);
        if (!writeText(path("header_checks"),
                       QStringLiteral("/^%1$/ REJECT refused for the test\n").arg(pattern)))
            return fail(QStringLiteral("cannot write the header checks into ") + dir);
        extra += QStringLiteral("header_checks = regexp:%1/header_checks\n").arg(dir);
    }
    // No daemon in a chroot: the folder is all they need, and the login database is read from
    // where it lies.
    const QString masterCf = QStringLiteral("127.0.0.1:%1 inet n - n - - smtpd\n"
                                            "pickup unix n - n 60 1 pickup\n"
                                            "cleanup unix n - n - 0 cleanup\n"
                                            "qmgr unix n - n 300 1 qmgr\n"
                                            "tlsmgr unix - - n 1000? 1 tlsmgr\n"
                                            "rewrite unix - - n - - trivial-rewrite\n"
                                            "bounce unix - - n - 0 bounce\n"
                                            "defer unix - - n - 0 bounce\n"
                                            "trace unix - - n - 0 bounce\n"
                                            "verify unix - - n - 1 verify\n"
                                            "flush unix n - n 1000? 0 flush\n"
                                            "proxymap unix - - n - - proxymap\n"
                                            "showq unix n - n - - showq\n"
                                            "error unix - - n - - error\n"
                                            "retry unix - - n - - error\n"
                                            "discard unix - - n - - discard\n"
                                            "anvil unix - - n - 1 anvil\n"
                                            "scache unix - - n - 1 scache\n"
                                            "postlog unix-dgram n - n - 1 postlogd\n")
                                 .arg(m_port);
    // Debian's Postfix looks for the SASL configuration in the configuration folder's sasl/;
    // cyrus_sasl_config_path names the same place for the others.
    const QString saslConf = QStringLiteral("pwcheck_method: auxprop\n"
                                            "auxprop_plugin: sasldb\n"
                                            "mech_list: PLAIN LOGIN\n"
                                            "sasldb_path: %1/sasldb2\n")
                                 .arg(dir);
    if (!writeText(path("conf/main.cf"), mainCf + extra) ||
        !writeText(path("conf/master.cf"), masterCf) ||
        !writeText(path("conf/sasl/smtpd.conf"), saslConf))
        return fail(QStringLiteral("cannot write the configuration into ") + dir);
    if (!run(kSaslPasswd,
             {QStringLiteral("-f"), path("sasldb2"), QStringLiteral("-p"), QStringLiteral("-c"),
              QStringLiteral("-u"), QStringLiteral("brevolin.test"),
              QString::fromStdString(m_options.user)},
             QByteArray::fromStdString(m_options.password)))
        return false;
    if (::chown(QFile::encodeName(path("sasldb2")).constData(), owner->pw_uid, owner->pw_gid) != 0)
        return fail(QStringLiteral("cannot hand the login database to postfix"));
    // The queue's folders, as the postfix command's start would make them: the daemons' own ones
    // postfix's, the drop folders for postdrop's group, the process-id folder root's.
    const group* postdrop = ::getgrnam("postdrop");
    struct QueueFolder {
        const char* name;
        mode_t mode;
        gid_t group;
    };
    const QueueFolder folders[] = {
        {"active", 0700, owner->pw_gid},   {"bounce", 0700, owner->pw_gid},
        {"corrupt", 0700, owner->pw_gid},  {"defer", 0700, owner->pw_gid},
        {"deferred", 0700, owner->pw_gid}, {"flush", 0700, owner->pw_gid},
        {"hold", 0700, owner->pw_gid},     {"incoming", 0700, owner->pw_gid},
        {"private", 0700, owner->pw_gid},  {"saved", 0700, owner->pw_gid},
        {"trace", 0700, owner->pw_gid},    {"maildrop", 0730, postdrop->gr_gid},
        {"public", 0710, postdrop->gr_gid}};
    for (const QueueFolder& folder : folders) {
        const QByteArray name = QFile::encodeName(path("queue/") + QLatin1String(folder.name));
        if (::mkdir(name.constData(), folder.mode) != 0 ||
            ::chown(name.constData(), owner->pw_uid, folder.group) != 0 ||
            ::chmod(name.constData(), folder.mode) != 0)
            return fail(QStringLiteral("cannot make the queue folder ") + QFile::decodeName(name));
    }
    if (!QDir(dir).mkpath(QStringLiteral("queue/pid")))
        return fail(QStringLiteral("cannot make the queue's process-id folder"));

    m_master.setProcessChannelMode(QProcess::MergedChannels);
    m_master.setStandardOutputFile(path("master.txt"));
    m_master.start(kMaster, {QStringLiteral("-c"), path("conf"), QStringLiteral("-d")});
    if (!m_master.waitForStarted(10000))
        return fail(QStringLiteral("the Postfix master could not be started"));
    m_started = true;
    // Should this process die without its destructors, Postfix goes with it: the watchdog waits
    // for this process to go, then tells the master to end (it ends its daemons), kills it if it
    // has not ended within five seconds, and removes the folder. A folder that is gone says that
    // stop() has done it already.
    const QString watchdog =
        QStringLiteral("while kill -0 %1 2>/dev/null && [ -d '%2' ]; do sleep 1; done; "
                       "[ -d '%2' ] || exit 0; kill %3; for i in 1 2 3 4 5; do "
                       "kill -0 %3 2>/dev/null || break; sleep 1; done; kill -9 %3 2>/dev/null; "
                       "rm -rf '%2'")
            .arg(QCoreApplication::applicationPid())
            .arg(dir)
            .arg(m_master.processId());
    QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), watchdog});

    QDeadlineTimer deadline(15000);
    while (!loopbackListening(m_port)) {
        if (deadline.hasExpired() || m_master.state() == QProcess::NotRunning)
            return fail(
                QStringLiteral("Postfix did not start: ") +
                QString::fromStdString(readFileBytes(path("master.txt").toStdString()) + log()));
        QThread::msleep(20);
    }
    return true;
}

void PrivatePostfix::stop() {
    if (!m_started)
        return;
    m_started = false;
    // The master ends its daemons when it is told to end, as "postfix abort" tells it.
    m_master.terminate();
    if (!m_master.waitForFinished(10000)) {
        m_master.kill();
        m_master.waitForFinished(5000);
    }
}

std::string PrivatePostfix::log() const {
    return readFileBytes(path("maillog").toStdString());
}

int PrivatePostfix::delivered() const {
    return countOf(log(), " status=sent (");
}

int PrivatePostfix::logins() const {
    // smtpd sums up each connection when it ends: "disconnect from ... auth=1 mail=10 ...".
    return countOf(log(), " auth=1 ");
}

bool PrivatePostfix::waitForDelivered(int count, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    while (delivered() < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}
