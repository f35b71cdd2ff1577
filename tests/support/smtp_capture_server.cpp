#include "tests/support/smtp_capture_server.h"

#include "tests/support/test_env.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#ifndef BREVOLIN_TEST_SUPPORT_DIR
#error "BREVOLIN_TEST_SUPPORT_DIR must name the folder of smtp_capture_server.py"
#endif

SmtpCaptureServer::SmtpCaptureServer(int dataDelayMs)
    : SmtpCaptureServer(
          QStringList{QStringLiteral("--delay"), QString::number(dataDelayMs / 1000.0)}) {}

SmtpCaptureServer::SmtpCaptureServer(const QStringList& options) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    QStringList{QStringLiteral(BREVOLIN_TEST_SUPPORT_DIR "/smtp_capture_server.py"),
                                m_dir.path()} +
                        options);
    if (!m_process.waitForStarted(10000))
        return;
    QElapsedTimer clock;
    clock.start();
    while (!m_process.canReadLine() && clock.elapsed() < 15000)
        m_process.waitForReadyRead(500);
    m_port = m_process.readLine().trimmed().toInt();
}

SmtpCaptureServer::~SmtpCaptureServer() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

std::string SmtpCaptureServer::address() const {
    return m_port ? "127.0.0.1:" + std::to_string(m_port) : std::string();
}

std::vector<SmtpCaptureServer::Message> SmtpCaptureServer::Messages() const {
    std::vector<Message> out;
    const QDir dir(m_dir.path());
    for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        Message m;
        const QString base = dir.filePath(name.chopped(4));
        m.data = ReadFileBytes((base + ".eml").toStdString());
        m.arrivedMs = QFileInfo(base + ".eml").lastModified().toMSecsSinceEpoch();
        const QList<QByteArray> envelope =
            QByteArray::fromStdString(ReadFileBytes((base + ".env").toStdString())).split('\n');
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
                QByteArray::fromStdString(ReadFileBytes((base + ".json").toStdString())))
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
        ReadFileBytes(QDir(m_dir.path()).filePath(QStringLiteral("auth.log")).toStdString()));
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
    while (messages.size() < count && clock.elapsed() < timeoutMs) {
        QThread::msleep(20);
        messages = Messages();
    }
    return messages;
}
