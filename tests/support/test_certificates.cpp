/*
 * Makes a throwaway certificate authority and signs two server certificates with it by running the
 * openssl command. The constructor does all the work in order: the authority's key and certificate
 * must exist before makeServer can sign with them. Failures go into m_error, which ok() tests, and
 * the constructor stops at the first one. The files live in m_dir, so the paths handed out are
 * good only as long as the object exists.
 */
#include "tests/support/test_certificates.h"

#include <QFile>
#include <QProcess>

TestCertificates::TestCertificates() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // -nodes leaves the keys unencrypted, so openssl asks for no passphrase and a server can load
    // them as they are.
    const QStringList ecKey = {
        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    if (!run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
             QStringList{
                 QStringLiteral("-keyout"), path("ca.key"), QStringLiteral("-out"), caFile(),
                 QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                 QStringLiteral("/CN=Brevolin Test CA"), QStringLiteral("-addext"),
                 QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                 QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}))
        return;
    if (!makeServer(QStringLiteral("server"), QStringLiteral("DNS:localhost,IP:127.0.0.1")))
        return;
    // The result needs no check here: nothing follows, and a failure is already in m_error.
    makeServer(QStringLiteral("other"), QStringLiteral("DNS:other.example.test"));
}

const TestCertificates& TestCertificates::Shared() {
    static const TestCertificates certificates;
    return certificates;
}

QString TestCertificates::path(const char* name) const {
    return m_dir.filePath(QString::fromLatin1(name));
}

bool TestCertificates::run(const QStringList& arguments) {
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // waitForFinished is also false when openssl could not be started or takes longer than 30
    // seconds. The exit code means something only after a normal exit.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        m_error =
            QStringLiteral("openssl %1 failed: %2")
                .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

bool TestCertificates::makeServer(const QString& name, const QString& altNames) {
    const QString key = m_dir.filePath(name + QStringLiteral(".key"));
    const QString request = m_dir.filePath(name + QStringLiteral(".csr"));
    const QString cert = m_dir.filePath(name + QStringLiteral(".pem"));
    const QString extensions = m_dir.filePath(name + QStringLiteral(".ext"));
    // Signing takes its extensions from a file, because x509 -req does not copy those of a request
    // by default. The file is closed before openssl runs so that its text has been written out.
    QFile ext(extensions);
    if (!ext.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write ") + extensions;
        return false;
    }
    ext.write(("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" +
               altNames + "\n")
                  .toUtf8());
    ext.close();
    return run({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"),
                request, QStringLiteral("-subj"), QStringLiteral("/CN=") + name}) &&
           run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                QStringLiteral("-CA"), caFile(), QStringLiteral("-CAkey"), path("ca.key"),
                QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                QStringLiteral("-out"), cert, QStringLiteral("-extfile"), extensions});
}
