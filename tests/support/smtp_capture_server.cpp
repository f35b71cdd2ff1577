/*
 * Runs a Python SMTP server as a child process and exchanges data with it in three ways: its
 * standard output gives the port and then "held" lines, its standard input takes "release" lines,
 * and a temporary folder collects messages and login attempts as files. The port has to be read
 * before any "held" line, so the methods that use the pipes call started() first. Messages() and
 * AuthAttempts() read only the folder and can be called repeatedly.
 */
#include "tests/support/smtp_capture_server.h"

#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#ifndef BREVOLIN_TEST_SUPPORT_DIR
#error "BREVOLIN_TEST_SUPPORT_DIR must name the folder of smtp_capture_server.py"
#endif

SmtpCaptureServer::SmtpCaptureServer(const QStringList& options) {
    // Errors from Python show up in the test's own output, while standard output stays separate
    // for the lines parsed here.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    QStringList{QStringLiteral(BREVOLIN_TEST_SUPPORT_DIR "/smtp_capture_server.py"),
                                m_dir.path()} +
                        options);
}

int SmtpCaptureServer::port() const {
    if (m_port >= 0)
        return m_port;
    // Set before waiting, so a failed start is remembered and later calls return 0 at once instead
    // of waiting again.
    m_port = 0;
    if (!m_process.waitForStarted(10000))
        return m_port;
    // Data may arrive without a full line, so the loop goes on until a line is complete, the time
    // is up or the process has ended.
    QDeadlineTimer deadline(15000);
    while (!m_process.canReadLine() && !deadline.hasExpired() &&
           m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    // An empty or non-numeric line converts to 0, which started() reports as a failure.
    m_port = m_process.readLine().trimmed().toInt();
    return m_port;
}

void SmtpCaptureServer::readOutput() {
    while (m_process.canReadLine()) {
        const QByteArray line = m_process.readLine().trimmed();
        // The number replaces the previous one rather than adding to it: after "held 1" and "held
        // 2", m_held is 2.
        if (line.startsWith("held "))
            m_held = line.mid(5).toInt();
    }
}

bool SmtpCaptureServer::waitUntilHeld(int count, int timeoutMs) {
    if (!started())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    readOutput();
    while (m_held < count && !deadline.hasExpired()) {
        // Whatever comes first: the server's line, or a call from a worker to this thread.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (m_process.waitForReadyRead(5))
            readOutput();
    }
    return m_held >= count;
}

void SmtpCaptureServer::release(int count) {
    if (!started())
        return;
    for (int i = 0; i < count; ++i)
        m_process.write("release\n");
    // Pushes the buffered lines out now, since the calling thread may not return to its event
    // loop.
    m_process.waitForBytesWritten(5000);
}

SmtpCaptureServer::~SmtpCaptureServer() {
    if (m_process.state() != QProcess::NotRunning) {
        // The server sees the end of its input and gets three seconds to exit before it is killed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

std::string SmtpCaptureServer::address() const {
    return port() ? "127.0.0.1:" + std::to_string(port()) : std::string();
}

std::vector<SmtpCaptureServer::Message> SmtpCaptureServer::Messages() const {
    std::vector<Message> out;
    const QDir dir(m_dir.path());
    for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        Message m;
        // Drops ".eml", so "7.eml" gives the base "7" shared by the .env and .json files.
        const QString base = dir.filePath(name.chopped(4));
        m.data = readFileBytes((base + ".eml").toStdString());
        m.arrivedMs = QFileInfo(base + ".eml").lastModified().toMSecsSinceEpoch();
        const QList<QByteArray> envelope =
            QByteArray::fromStdString(readFileBytes((base + ".env").toStdString())).split('\n');
        for (int i = 0; i < envelope.size(); ++i) {
            if (envelope[i].isEmpty())
                continue;
            if (i == 0)
                m.mailFrom = envelope[i].toStdString();
            else
                m.recipients.push_back(envelope[i].toStdString());
        }
        const QJsonObject parsed =
            QJsonDocument::fromJson(
                QByteArray::fromStdString(readFileBytes((base + ".json").toStdString())))
                .object();
        for (auto it = parsed.begin(); it != parsed.end(); ++it)
            m.parsed[it.key().toStdString()] = it.value().isBool()
                                                   ? (it.value().toBool() ? "true" : "false")
                                                   : it.value().toString().toStdString();
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<std::string> SmtpCaptureServer::AuthAttempts() const {
    std::vector<std::string> out;
    const QByteArray text = QByteArray::fromStdString(
        readFileBytes(QDir(m_dir.path()).filePath(QStringLiteral("auth.log")).toStdString()));
    for (const QByteArray& line : text.split('\n'))
        if (!line.isEmpty())
            out.push_back(line.toStdString());
    return out;
}

std::vector<SmtpCaptureServer::Message> SmtpCaptureServer::WaitForMessages(std::size_t count,
                                                                           int timeoutMs) const {
    QElapsedTimer clock;
    clock.start();
    auto messages = Messages();
    // On timeout the result may hold fewer than count messages, so callers check its size.
    while (messages.size() < count && clock.elapsed() < timeoutMs) {
        QThread::msleep(20);
        messages = Messages();
    }
    return messages;
}
