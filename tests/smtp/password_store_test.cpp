// The login settings beside the server and sender, and the password file that stands in for the
// desktop key store.
#include "core/platform/registry.h"
#include "core/platform/secret_memory.h"
#include "core/smtp/mail_settings.h"
#include "core/smtp/password_store.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/stat.h>

namespace {

TEST(LoginSettings, StoredBesideServerAndSenderAndReadBack) {
    ScopedConfigDir config;
    // Written by an earlier version: no login settings at all.
    ASSERT_EQ(WriteMailSettings("old.server", "old@sender"), 0);
    MailSettings old;
    ASSERT_EQ(ReadMailSettings(old), 0);
    EXPECT_EQ(old.security, MailSecurity::None);
    EXPECT_EQ(old.userName, "");

    MailSettings settings("smtp.example.test:587", "ann@example.test");
    settings.security = MailSecurity::StartTls;
    settings.userName = "ann";
    settings.caFile = "/etc/company/ca.pem";
    ASSERT_EQ(WriteMailSettings(settings), 0);
    MailSettings read;
    ASSERT_EQ(ReadMailSettings(read), 0);
    EXPECT_EQ(read.server, settings.server);
    EXPECT_EQ(read.security, MailSecurity::StartTls);
    EXPECT_EQ(read.userName, "ann");
    EXPECT_EQ(read.caFile, "/etc/company/ca.pem");

    const auto key = RegistryKey::open(kMailSettingsKey);
    ASSERT_TRUE(key);
    std::string security;
    ASSERT_TRUE(key->queryString(kSecurityValueName, security, 256));
    EXPECT_EQ(security, "starttls");
    // No password anywhere in the registry store.
    EXPECT_EQ(readFileBytes(registryPath()).find("secret"), std::string::npos);

    for (const auto& [name, value] : {std::pair{"none", MailSecurity::None},
                                      {"starttls", MailSecurity::StartTls},
                                      {"tls", MailSecurity::Tls}}) {
        EXPECT_EQ(mailSecurityFromName(name), value);
        EXPECT_STREQ(mailSecurityName(value), name);
    }
    EXPECT_FALSE(mailSecurityFromName("ssl"));
}

TEST(PasswordFile, KeepsPasswordsReadableOnlyByTheUser) {
    ScopedConfigDir config;
    FilePasswordStore store;
    const std::string account = passwordAccount("ann", "smtp.example.test:587");
    EXPECT_FALSE(store.read(account));
    EXPECT_EQ(store.write(account, "s3cret\twith tab\nand line"), PasswordStore::Place::File);
    EXPECT_EQ(store.write(passwordAccount("bob", "other"), "b"), PasswordStore::Place::File);
    EXPECT_EQ(store.read(account), "s3cret\twith tab\nand line");
    EXPECT_EQ(store.read(passwordAccount("bob", "other")), "b");

    struct stat info {};
    ASSERT_EQ(::stat(FilePasswordStore::path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(FilePasswordStore::path(), config.path() + "/Passwords");

    // A file someone made readable to others is tightened before it is used.
    ASSERT_EQ(::chmod(FilePasswordStore::path().c_str(), 0644), 0);
    EXPECT_EQ(store.read(account), "s3cret\twith tab\nand line");
    ASSERT_EQ(::stat(FilePasswordStore::path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_TRUE(store.remove(account));
    EXPECT_FALSE(store.read(account));
    EXPECT_EQ(store.read(passwordAccount("bob", "other")), "b");
    EXPECT_FALSE(store.keyStoreRuns());
}

} // namespace

// Reading a password makes the process non-dumpable before the password is in memory: no core
// file of a crash during the login holds it.
TEST(PasswordStore, ReadingAPasswordKeepsTheProcessOutOfCoreDumps) {
    ScopedConfigDir config;
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    EXPECT_FALSE(secretsKeptOutOfDumps());
    MailSettings settings("relay.test", "me@x.test");
    settings.userName = "ann";
    FilePasswordStore store;
    ASSERT_EQ(store.write(passwordAccount("ann", "relay.test"), "s3cret"),
              PasswordStore::Place::File);
    EXPECT_TRUE(secretsKeptOutOfDumps());
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    EXPECT_EQ(storedSmtpPassword(settings), "s3cret");
    // Once a password was in memory, freed copies may linger: the process stays so.
    EXPECT_TRUE(secretsKeptOutOfDumps());
}
