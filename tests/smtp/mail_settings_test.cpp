// The mail settings in the registry store, read into a caller's MailSettings.
#include "core/platform/registry.h"
#include "core/smtp/mail_settings.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

namespace {

class MailSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetBuffers(); }
    // Known settings to read into.
    void ResetBuffers() { m_settings = {"old.server", "old@sender"}; }
    int ReadMailSettings() { return ::ReadMailSettings(m_settings); }
    void ExpectBuffers(const std::string& server, const std::string& sender) const {
        EXPECT_EQ(m_settings.server, server);
        EXPECT_EQ(m_settings.sender, sender);
    }
    ScopedConfigDir m_config;
    MailSettings m_settings;
};

TEST_F(MailSettingsTest, WrittenSettingsAreReadBack) {
    EXPECT_EQ(ReadMailSettings(), kMailSettingsCannotRead);
    ExpectBuffers("old.server", "old@sender");

    ASSERT_EQ(WriteMailSettings("mail.example.test:2525", "me@example.test"), kMailSettingsOk);
    // Writing leaves the caller's settings to the next read.
    ExpectBuffers("old.server", "old@sender");
    EXPECT_EQ(ReadMailSettings(), kMailSettingsOk);
    ExpectBuffers("mail.example.test:2525", "me@example.test");

    std::string stored;
    ASSERT_TRUE(RegistryKey::open("HKEY_LOCAL_MACHINE\\SOFTWARE\\KV\\Tarnovel")
                    ->queryString("SMTP server", stored, 256));
    EXPECT_EQ(stored, "mail.example.test:2525");
}

// A store changed by another copy of the program (or by hand) is read as it is now, even when it
// keeps its size.
TEST_F(MailSettingsTest, AStoreChangedFromOutsideIsReadAgain) {
    ASSERT_EQ(WriteMailSettings("aaaa.example.test", "me@example.test"), kMailSettingsOk);
    EXPECT_EQ(ReadMailSettings(), kMailSettingsOk);
    ExpectBuffers("aaaa.example.test", "me@example.test");

    std::string text = readFileBytes(registryPath());
    const size_t at = text.find("aaaa");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 4, "bbbb");
    // A later modification time than the write above on any file system, so that no reader of
    // the store (ours or the settings library's own cache) can take the file for unchanged.
    ::usleep(50000);
    ASSERT_TRUE(WriteFileBytes(registryPath(), text));
    EXPECT_EQ(ReadMailSettings(), kMailSettingsOk);
    ExpectBuffers("bbbb.example.test", "me@example.test");

    ASSERT_EQ(::unlink(registryPath().c_str()), 0);
    EXPECT_EQ(ReadMailSettings(), kMailSettingsCannotRead);
}

TEST_F(MailSettingsTest, ValuesUpTo255Characters) {
    const std::string longest(255, 's');
    const std::string tooLong(256, 't');
    struct Case {
        const char* name;
        std::string server;
        std::string sender;
        int rc;
        std::string serverAfter;
        std::string senderAfter;
    };
    const Case cases[] = {
        {"255 each", longest, longest, kMailSettingsOk, longest, longest},
        // A value read before the failure stays; the other buffer keeps what it held.
        {"sender too long", "new.server", tooLong, kMailSettingsCannotRead, "new.server",
         "old@sender"},
        {"server too long", tooLong, "new@sender", kMailSettingsCannotRead, "old.server",
         "old@sender"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBuffers();
        ASSERT_EQ(WriteMailSettings(c.server, c.sender), kMailSettingsOk);
        EXPECT_EQ(ReadMailSettings(), c.rc);
        ExpectBuffers(c.serverAfter, c.senderAfter);
    }
}

TEST_F(MailSettingsTest, StoreThatCannotBeWritten) {
    // The configuration folder is a path below a plain file: nothing can be created there.
    const std::string file = m_config.path() + "/plain-file";
    ASSERT_TRUE(WriteFileBytes(file, "x"));
    ::setenv("BREVOLIN_CONFIG_DIR", (file + "/config").c_str(), 1);
    EXPECT_EQ(WriteMailSettings("s", "t"), kMailSettingsCannotCreateKey);
    EXPECT_EQ(ReadMailSettings(), kMailSettingsCannotRead);
    ExpectBuffers("old.server", "old@sender");
    ::setenv("BREVOLIN_CONFIG_DIR", m_config.path().c_str(), 1);
}

} // namespace
