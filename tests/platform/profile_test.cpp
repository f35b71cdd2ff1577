#include "platform/profile.h"
#include "platform/profile_table.h"
#include "platform/registry.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(Profile, ReadsDefaultsWhenEmpty) {
    ScopedConfigDir dir;
    EXPECT_EQ(GetProfileInt(profile::RetryCount), 3);
    EXPECT_EQ(GetProfileInt(profile::SleepTime), 10);
    EXPECT_EQ(GetProfileInt(profile::CharsPerLine), 60);
    EXPECT_EQ(GetProfileInt(profile::IsToolTipsActive), 1);
    EXPECT_EQ(GetProfileInt(profile::MailMutexTimeout), 30000);
    EXPECT_EQ(GetProfileInt(profile::ExceptionDialogTimeout), 10);
    EXPECT_EQ(GetProfileInt(profile::ExceptionDialogTimeoutForDialog), 0);
    EXPECT_EQ(GetProfileString(profile::LogFileName), "Brevolin.log");
    EXPECT_EQ(GetProfileString(profile::FieldSeparator), ";");
    EXPECT_EQ(GetProfileString(profile::FontFaceName), "Courier");
    EXPECT_EQ(GetProfileInt(profile::FontHeight), 10);
}

TEST(Profile, WritesLandInBrevolinIniUnderTheirSectionAndEntry) {
    ScopedConfigDir dir;
    ASSERT_TRUE(WriteProfileInt("Send Options", "Retry Count", 7));
    ASSERT_TRUE(WriteProfileString("Log File", "File Name", "x y.log"));
    ASSERT_TRUE(WriteProfileString("CSV", "FieldSeparator", "::"));
    EXPECT_EQ(GetProfileInt(profile::RetryCount), 7);
    EXPECT_EQ(GetProfileString(profile::LogFileName), "x y.log");
    EXPECT_EQ(GetProfileString(profile::FieldSeparator), "::");
    EXPECT_EQ(ProfilePath(), dir.path() + "/Brevolin.ini");

    const std::string ini = ReadFileBytes(ProfilePath());
    EXPECT_NE(ini.find("[Send%20Options]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Retry%20Count=7"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[CSV]"), std::string::npos) << ini;
}

TEST(Profile, NonNumericIntegerReadsAsLeadingNumber) {
    ScopedConfigDir dir;
    WriteProfileString("Send Options", "Retry Count", "12abc");
    EXPECT_EQ(GetProfileInt(profile::RetryCount), 12);
    WriteProfileString("Send Options", "Retry Count", "abc");
    EXPECT_EQ(GetProfileInt(profile::RetryCount), 0);
}

TEST(Registry, MissingKeyCannotBeOpenedAndValuesRoundTrip) {
    ScopedConfigDir dir;
    const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\KV\\Tarnovel";
    EXPECT_FALSE(RegistryKey::Open(key).has_value());
    auto w = RegistryKey::Create(key);
    ASSERT_TRUE(w.has_value());
    ASSERT_TRUE(w->SetString("SMTP server", "mail.example"));
    auto r = RegistryKey::Open(key);
    ASSERT_TRUE(r.has_value());
    std::string out = "old";
    EXPECT_TRUE(r->QueryString("SMTP server", out, 256));
    EXPECT_EQ(out, "mail.example");
    out = "old";
    EXPECT_FALSE(r->QueryString("Sender", out, 256));
    EXPECT_EQ(out, "old");
}

TEST(Registry, ValueThatDoesNotFitTheBufferIsNotRead) {
    ScopedConfigDir dir;
    auto w = RegistryKey::Create("K");
    ASSERT_TRUE(w.has_value());
    w->SetString("v", std::string(255, 'a'));
    std::string out;
    EXPECT_TRUE(RegistryKey::Open("K")->QueryString("v", out, 256));
    w->SetString("v", std::string(256, 'a'));
    out = "keep";
    EXPECT_FALSE(RegistryKey::Open("K")->QueryString("v", out, 256));
    EXPECT_EQ(out, "keep");
}

TEST(Registry, UnwritableStoreRefusesToCreate) {
    ScopedConfigDir dir;
    WriteFileBytes(RegistryPath(), "");
    ::chmod(RegistryPath().c_str(), 0400);
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    EXPECT_FALSE(RegistryKey::Create("K").has_value());
}
