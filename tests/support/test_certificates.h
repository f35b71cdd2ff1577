#pragma once
// A certificate authority and two server certificates it signed, made with the openssl command in
// a temporary folder: one for localhost and 127.0.0.1, one for another name only.
//
//   const TestCertificates& certs = TestCertificates::Shared();
//   ASSERT_TRUE(certs.ok()) << certs.error();
//   SmtpCaptureServer server({"--starttls", certs.serverCert(), certs.serverKey()});
#include <QString>
#include <QTemporaryDir>

class TestCertificates {
public:
    TestCertificates();
    // One set for the whole test program: making keys takes a moment.
    static const TestCertificates& Shared();

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    QString caFile() const { return path("ca.pem"); }
    QString serverCert() const { return path("server.pem"); }
    QString serverKey() const { return path("server.key"); }
    QString otherNameCert() const { return path("other.pem"); }
    QString otherNameKey() const { return path("other.key"); }

private:
    QString path(const char* name) const;
    bool run(const QStringList& arguments);
    bool makeServer(const QString& name, const QString& altNames);

    QTemporaryDir m_dir;
    QString m_error;
};
