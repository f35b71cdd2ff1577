#include "core/platform/profile.h"
#include "core/platform/profile_table.h"
#include "core/platform/registry.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

// Every setting written with its default, as a fresh profile holds it after each has been saved
// once, gives Brevolin.ini beside this file byte for byte: its sections, names and defaults.
TEST(Profile, EverySettingWrittenWithItsDefaultGivesTheGoldenProfile) {
    ScopedConfigDir dir;
    for (const IntSetting& s : profile::intSettings) {
        SCOPED_TRACE(std::string(s.section) + "/" + s.entry);
        EXPECT_EQ(GetProfileInt(s), s.defaultValue);
        ASSERT_TRUE(WriteProfileInt(s, s.defaultValue));
    }
    for (const StringSetting& s : profile::stringSettings) {
        SCOPED_TRACE(std::string(s.section) + "/" + s.entry);
        EXPECT_EQ(GetProfileString(s), s.defaultValue);
        ASSERT_TRUE(WriteProfileString(s, s.defaultValue));
    }
    const std::string golden = readFileBytes(BREVOLIN_PLATFORM_TEST_DIR "/Brevolin.ini");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(readFileBytes(profilePath()), golden);

    // The dialog's reader of the time-out has a default of its own for the same entry.
    ScopedConfigDir fresh;
    EXPECT_EQ(GetProfileInt(profile::ExceptionDialogTimeoutForDialog), 0);
    ASSERT_TRUE(WriteProfileInt(profile::ExceptionDialogTimeoutForDialog, 7));
    EXPECT_EQ(GetProfileInt(profile::ExceptionDialogTimeout), 7);
    EXPECT_STREQ(profile::MessageFontSection, "MessageFont");
    EXPECT_STREQ(profile::SplitLBSection, "SplitLB");
    EXPECT_STREQ(profile::RecentFileListSection, "Recent File List");
}

// A value written back as the file holds it leaves the file untouched (a send writes back the
// settings it reads, several times a run); one that differs, even only in its text, is written.
TEST(Profile, AValueWrittenBackUnchangedLeavesTheFileAlone) {
    ScopedConfigDir dir;
    const auto inode = [] {
        struct stat st {};
        return ::stat(profilePath().c_str(), &st) == 0 ? st.st_ino : 0;
    };
    ASSERT_TRUE(WriteProfileInt("Sec", "Number", 30000));
    ASSERT_TRUE(WriteProfileString("Sec", "Text", "a b"));
    const auto before = inode();
    ASSERT_NE(before, 0u);
    EXPECT_TRUE(WriteProfileInt("Sec", "Number", 30000));
    EXPECT_TRUE(WriteProfileString("Sec", "Text", "a b"));
    EXPECT_TRUE(WriteProfileString("Sec", "Number", "30000"));
    EXPECT_EQ(inode(), before);

    EXPECT_TRUE(WriteProfileString("Sec", "Number", "30000 "));
    EXPECT_EQ(GetProfileString("Sec", "Number", ""), "30000 ");
    EXPECT_TRUE(WriteProfileInt("Sec", "Number", 30000));
    EXPECT_EQ(GetProfileString("Sec", "Number", ""), "30000");
    EXPECT_TRUE(WriteProfileInt("Sec", "Absent", 0));
    EXPECT_EQ(GetProfileString("Sec", "Absent", "none"), "0");

    // A profile that cannot be written says so, unchanged value or not.
    ASSERT_EQ(::unlink(profilePath().c_str()), 0);
    ASSERT_EQ(::mkdir(profilePath().c_str(), 0700), 0);
    EXPECT_FALSE(WriteProfileInt("Sec", "Number", 30000));
    ASSERT_EQ(::rmdir(profilePath().c_str()), 0);
}

// Every setting reads back what was written under its own section and entry, and only there.
TEST(Profile, EverySettingRoundTripsUnderItsOwnEntry) {
    ScopedConfigDir dir;
    for (const IntSetting& s : profile::intSettings) {
        SCOPED_TRACE(std::string(s.section) + "/" + s.entry);
        ASSERT_TRUE(WriteProfileInt(s, 4321));
        EXPECT_EQ(GetProfileInt(s.section, s.entry, -1), 4321);
    }
    for (const StringSetting& s : profile::stringSettings) {
        SCOPED_TRACE(std::string(s.section) + "/" + s.entry);
        ASSERT_TRUE(WriteProfileString(s, "12,40;x"));
        EXPECT_EQ(GetProfileString(s.section, s.entry, "-"), "12,40;x");
    }
    for (const IntSetting& s : profile::intSettings)
        EXPECT_EQ(GetProfileInt(s), 4321) << s.section << "/" << s.entry;
}

// Every setting the table declares is in its list, so that the golden profile and the checks
// above cover a setting as soon as it is added.
TEST(Profile, EveryDeclaredSettingIsListed) {
    const std::string header = readFileBytes(BREVOLIN_PROFILE_TABLE_HEADER);
    const std::regex declared(
        R"re(inline constexpr (Int|String)Setting (\w+)\{\s*"([^"]*)",\s*"([^"]*)")re");
    int settings = 0;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), declared);
         it != std::sregex_iterator(); ++it, ++settings) {
        const std::string section = (*it)[3], entry = (*it)[4];
        bool listed = false;
        if ((*it)[1] == "Int") {
            for (const IntSetting& s : profile::intSettings)
                listed = listed || (section == s.section && entry == s.entry);
        } else {
            for (const StringSetting& s : profile::stringSettings)
                listed = listed || (section == s.section && entry == s.entry);
        }
        EXPECT_TRUE(listed) << (*it)[2] << " is not in its list";
    }
    EXPECT_EQ(settings, static_cast<int>(std::size(profile::intSettings) +
                                         std::size(profile::stringSettings)) +
                            1); // ExceptionDialogTimeoutForDialog shares its entry
}

TEST(Profile, WritesLandInBrevolinIniUnderTheirSectionAndEntry) {
    ScopedConfigDir dir;
    ASSERT_TRUE(WriteProfileInt("Send Options", "Retry Count", 7));
    ASSERT_TRUE(WriteProfileString("Log File", "File Name", "x y.log"));
    ASSERT_TRUE(WriteProfileString("CSV", "FieldSeparator", "::"));
    EXPECT_EQ(GetProfileInt(profile::RetryCount), 7);
    EXPECT_EQ(GetProfileString(profile::LogFileName), "x y.log");
    EXPECT_EQ(GetProfileString(profile::FieldSeparator), "::");
    EXPECT_EQ(profilePath(), dir.path() + "/Brevolin.ini");

    // The names as they are, blanks included.
    const std::string ini = readFileBytes(profilePath());
    EXPECT_NE(ini.find("[Send Options]\nRetry Count=7\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[Log File]\nFile Name=x y.log\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[CSV]\nFieldSeparator=::\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find('%'), std::string::npos) << ini;
}

// A profile written with "%20" in its names, or edited by hand, reads as it was meant, and the
// next write gives the plain form.
TEST(Profile, ReadsEscapedAndHandEditedNamesAndRewritesThemPlain) {
    ScopedConfigDir dir;
    ASSERT_TRUE(WriteFileBytes(profilePath(), "[Send%20Options]\nRetry%20Count=5\n"
                                              "Sleep%20Time=\"2\"\n\n"
                                              "; a comment\n"
                                              "[Log File]\r\n"
                                              "  File Name = my log.txt  \r\n"
                                              "[CSV]\nFieldSeparator=\", \"\n"));
    EXPECT_EQ(GetProfileInt(profile::RetryCount), 5);
    EXPECT_EQ(GetProfileInt(profile::SleepTime), 2);
    EXPECT_EQ(GetProfileString(profile::LogFileName), "my log.txt");
    EXPECT_EQ(GetProfileString(profile::FieldSeparator), ", ");

    ASSERT_TRUE(WriteProfileInt(profile::RetryCount, 6));
    const std::string ini = readFileBytes(profilePath());
    EXPECT_NE(ini.find("[Send Options]\nRetry Count=6\nSleep Time=2\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[CSV]\nFieldSeparator=\", \"\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("%20"), std::string::npos) << ini;
}

TEST(Profile, TextsRoundTripWhateverTheyHold) {
    ScopedConfigDir dir;
    for (const std::string& value :
         {std::string(" "), std::string("12,40;x"), std::string("@home"), std::string("a\\b"),
          std::string("\"quoted\""), std::string("line\r\nbreak\t"), std::string("Zürich"),
          std::string("=; #[x]"), std::string()}) {
        ASSERT_TRUE(WriteProfileString("Some Section", "Some Entry", value));
        EXPECT_EQ(GetProfileString("Some Section", "Some Entry", "-"), value);
    }
}

TEST(Profile, NonNumericIntegerReadsAsLeadingNumber) {
    ScopedConfigDir dir;
    ASSERT_TRUE(WriteProfileString("Send Options", "Retry Count", "12abc"));
    EXPECT_EQ(GetProfileInt(profile::RetryCount), 12);
    ASSERT_TRUE(WriteProfileString("Send Options", "Retry Count", "abc"));
    EXPECT_EQ(GetProfileInt(profile::RetryCount), 0);
}

TEST(Registry, MissingKeyCannotBeOpenedAndValuesRoundTrip) {
    ScopedConfigDir dir;
    const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\KV\\Tarnovel";
    EXPECT_FALSE(RegistryKey::open(key).has_value());
    auto w = RegistryKey::create(key);
    ASSERT_TRUE(w.has_value());
    ASSERT_TRUE(w->setString("SMTP server", "mail.example"));
    auto r = RegistryKey::open(key);
    ASSERT_TRUE(r.has_value());
    std::string out = "old";
    EXPECT_TRUE(r->queryString("SMTP server", out, 256));
    EXPECT_EQ(out, "mail.example");
    out = "old";
    EXPECT_FALSE(r->queryString("Sender", out, 256));
    EXPECT_EQ(out, "old");
}

TEST(Registry, ValueThatDoesNotFitTheBufferIsNotRead) {
    ScopedConfigDir dir;
    auto w = RegistryKey::create("K");
    ASSERT_TRUE(w.has_value());
    ASSERT_TRUE(w->setString("v", std::string(255, 'a')));
    std::string out;
    EXPECT_TRUE(RegistryKey::open("K")->queryString("v", out, 256));
    ASSERT_TRUE(w->setString("v", std::string(256, 'a')));
    out = "keep";
    EXPECT_FALSE(RegistryKey::open("K")->queryString("v", out, 256));
    EXPECT_EQ(out, "keep");
}

TEST(Registry, UnwritableStoreRefusesToCreate) {
    ScopedConfigDir dir;
    WriteFileBytes(registryPath(), "");
    ::chmod(registryPath().c_str(), 0400);
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    EXPECT_FALSE(RegistryKey::create("K").has_value());
}
