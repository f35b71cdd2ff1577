#pragma once
// What the SMTP tests share: a fresh configuration folder, a message-box recorder, the real socket
// library as the one to load, and folders that offer chosen files under the library's two names.
#include "core/smtp/mail_settings.h"
#include "core/smtp/smtp_client.h"
#include "core/smtp/smtp_session.h"
#include "core/smtp/socket_library.h"
#include "tests/support/test_env.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

inline constexpr const char* kTestSender = "sender@example.test";

class SmtpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fault must end in a failed send within the test's bounds, never in a hang.
        ::setenv("BREVOLIN_SOCKET_TIMEOUT", "10", 1);
        setSocketLibraryDir(RealLibraryDir());
    }
    void TearDown() override {
        setSocketLibraryDir("");
        ::unsetenv("BREVOLIN_SOCKET_TIMEOUT");
        ::unsetenv("BREVOLIN_TEST_SOCKET_TIMEOUT_MS");
        ::unsetenv("BREVOLIN_STANDIN_FLAGS");
        ::unsetenv("BREVOLIN_STANDIN_LOG");
    }

    static std::string RealLibraryDir() {
        const std::string path = REAL_GENSOCK_PATH;
        return path.substr(0, path.rfind('/'));
    }

    // Stores the settings in the registry store and reads them back as the settings Send uses.
    void UseServer(const std::string& server, const std::string& sender = kTestSender) {
        ASSERT_EQ(WriteMailSettings(server, sender), 0);
        m_smtp = {};
        ASSERT_EQ(ReadMailSettings(m_smtp.mail), 0);
    }

    // Stores every mail setting, reads them back and adds the password for the run.
    void UseSettings(const std::string& server, MailSecurity security,
                     const std::string& userName = {}, const std::string& password = {},
                     const std::string& caFile = {}) {
        MailSettings settings(server, kTestSender);
        settings.security = security;
        settings.userName = userName;
        settings.caFile = caFile;
        ASSERT_EQ(WriteMailSettings(settings), 0);
        m_smtp = {};
        ASSERT_EQ(ReadMailSettings(m_smtp.mail), 0);
        m_smtp.password = password;
    }

    // One message with the settings of UseServer or UseSettings: 1 sent, 0 not, as SendMail
    // answers; the whole result is in m_result.
    int Send(const std::string& recipients, const std::string& subject, const std::string& body) {
        m_result = deliverMessage(m_smtp, recipients, subject, body);
        return m_result ? 1 : 0;
    }

    // A folder in which each name links to a file, made the one folder searched for the library.
    void UseLibraryFolder(const std::vector<std::pair<std::string, std::string>>& links) {
        auto dir = std::make_unique<QTemporaryDir>();
        const std::string path = dir->path().toStdString();
        for (const auto& [name, target] : links)
            ASSERT_EQ(::symlink(target.c_str(), (path + "/" + name).c_str()), 0) << name;
        setSocketLibraryDir(path);
        m_libraryDirs.push_back(std::move(dir));
    }

    // The stand-in library under the first name, with its flags and a call log of its own.
    void UseStandIn(const std::string& flags) {
        UseLibraryFolder({{kSocketLibraryNames[0], STANDIN_GENSOCK_PATH}});
        ::setenv("BREVOLIN_STANDIN_FLAGS", flags.c_str(), 1);
        m_standInLog = m_libraryDirs.back()->path().toStdString() + "/calls.log";
        ::setenv("BREVOLIN_STANDIN_LOG", m_standInLog.c_str(), 1);
    }

    // The calls the stand-in logged, one per line.
    std::string StandInLog() const { return readFileBytes(m_standInLog); }

    static std::string HostName() {
        char name[256] = {};
        ::gethostname(name, sizeof name - 1);
        return name;
    }

    ScopedConfigDir m_config;
    MessageBoxRecorder m_boxes;
    SmtpSettings m_smtp;
    SmtpResult m_result;

private:
    std::vector<std::unique_ptr<QTemporaryDir>> m_libraryDirs;
    std::string m_standInLog;
};
