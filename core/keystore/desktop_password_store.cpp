#include "core/keystore/desktop_password_store.h"

#include "core/platform/secret_memory.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <cstdlib>

namespace {

constexpr const char* kService = "Brevolin";
constexpr int kWaitMs = 5000;

struct JobResult {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

// Runs a key store job to its end, or until the wait runs out; the job deletes itself either way.
JobResult runJob(QKeychain::Job* job) {
    auto result = std::make_shared<JobResult>();
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [result, &loop](QKeychain::Job* done) {
        result->finished = true;
        result->error = done->error();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            result->data = read->binaryData();
        loop.quit();
    });
    job->setAutoDelete(true);
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    job->start();
    if (!result->finished)
        loop.exec();
    // A job that has not finished in time may still report later: the loop is gone by then and
    // the connection with it.
    return *result;
}

// Whether a session bus is there to reach a key store over; without one the key store libraries
// may try to start a bus of their own, which can take long on a machine without a desktop.
bool sessionBusReachable() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime &&
           QFileInfo::exists(QDir(QString::fromLocal8Bit(runtime)).filePath(QStringLiteral("bus")));
}

class DesktopPasswordStore : public PasswordStore {
public:
    std::optional<std::string> read(const std::string& account) override {
        keepSecretsOutOfDumps();
        if (keyStoreRuns()) {
            auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kService));
            job->setKey(QString::fromStdString(account));
            const JobResult result = runJob(job);
            if (result.finished && result.error == QKeychain::NoError)
                return result.data.toStdString();
        }
        // Kept in the file while no key store ran.
        return m_file.read(account);
    }

    Place write(const std::string& account, const std::string& password) override {
        keepSecretsOutOfDumps();
        if (keyStoreRuns()) {
            auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kService));
            job->setKey(QString::fromStdString(account));
            job->setBinaryData(QByteArray::fromStdString(password));
            const JobResult result = runJob(job);
            if (result.finished && result.error == QKeychain::NoError) {
                // An older copy in the file, kept while no key store ran, is no longer read (the
                // key store answers first); one that cannot be dropped now goes with the next
                // remove of the account.
                static_cast<void>(m_file.remove(account));
                return Place::KeyStore;
            }
        }
        return m_file.write(account, password);
    }

    bool remove(const std::string& account) override {
        bool removed = m_file.remove(account);
        if (keyStoreRuns()) {
            auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(kService));
            job->setKey(QString::fromStdString(account));
            const JobResult result = runJob(job);
            removed =
                removed && result.finished &&
                (result.error == QKeychain::NoError || result.error == QKeychain::EntryNotFound);
        }
        return removed;
    }

    // Asked once: a read of an entry that is never written tells whether a key store answers.
    bool keyStoreRuns() override {
        if (!m_runs) {
            m_runs = false;
            if (sessionBusReachable()) {
                auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kService));
                job->setKey(QStringLiteral("probe"));
                const JobResult result = runJob(job);
                m_runs = result.finished && (result.error == QKeychain::NoError ||
                                             result.error == QKeychain::EntryNotFound);
            }
        }
        return *m_runs;
    }

private:
    FilePasswordStore m_file;
    std::optional<bool> m_runs;
};

} // namespace

std::unique_ptr<PasswordStore> makeDesktopPasswordStore() {
    return std::make_unique<DesktopPasswordStore>();
}
