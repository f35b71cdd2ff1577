#include "core/platform/profile.h"
#include "core/platform/profile_table.h"
#include "core/platform/registry.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(Profile, EverySettingHasItsSectionEntryAndDefault) {
    struct IntCase {
        IntSetting setting;
        const char* section;
        const char* entry;
        int defaultValue;
    };
    const IntCase ints[] = {
        {profile::RetryCount, "Send Options", "Retry Count", 3},
        {profile::SleepTime, "Send Options", "Sleep Time", 10},
        {profile::ExceptionDialogDefault, "Send Options", "Exception Dialog Default", 0},
        {profile::ExceptionDialogTimeout, "Send Options", "Exception Dialog Timeout", 10},
        {profile::ExceptionDialogTimeoutForDialog, "Send Options", "Exception Dialog Timeout", 0},
        {profile::MessagesPerMinute, "Send Options", "Messages per minute", 0},
        {profile::MessagesPerConnection, "Send Options", "Messages per connection", 100},
        {profile::CharsPerLine, "Formatting", "CharsPerLine", 60},
        {profile::IsToolTipsActive, "Custom", "IsToolTipsActive", 1},
        {profile::MailMutexTimeout, "MailMutex", "Timeout", 30000},
        {profile::FontHeight, "MessageFont", "lfHeight", 10},
        {profile::FontWidth, "MessageFont", "lfWidth", 0},
        {profile::FontEscapement, "MessageFont", "lfEscapement", 0},
        {profile::FontOrientation, "MessageFont", "lfOrientation", 0},
        {profile::FontWeight, "MessageFont", "lfWeight", 0},
        {profile::FontItalic, "MessageFont", "lfItalic", 0},
        {profile::FontUnderline, "MessageFont", "lfUnderline", 0},
        {profile::FontStrikeOut, "MessageFont", "lfStrikeOut", 0},
        {profile::FontCharSet, "MessageFont", "lfCharSet", 0},
        {profile::FontOutPrecision, "MessageFont", "lfOutPrecision", 0},
        {profile::FontClipPrecision, "MessageFont", "lfClipPrecision", 0},
        {profile::FontQuality, "MessageFont", "lfQuality", 0},
        {profile::FontPitchAndFamily, "MessageFont", "lfPitchAndFamily", 0},
        {profile::SplitterRowHeight, "Mailing Window", "Upper Row Height", 140},
        {profile::SplitterColumnWidth, "Mailing Window", "Left Column Width", 495},
    };
    for (const IntCase& c : ints) {
        ScopedConfigDir dir;
        SCOPED_TRACE(std::string(c.section) + "/" + c.entry);
        EXPECT_EQ(GetProfileInt(c.setting), c.defaultValue);
        ASSERT_TRUE(WriteProfileInt(c.setting, 4321));
        EXPECT_EQ(GetProfileInt(c.section, c.entry, -1), 4321);
    }

    struct StringCase {
        StringSetting setting;
        const char* section;
        const char* entry;
        const char* defaultValue;
    };
    const StringCase strings[] = {
        {profile::LogFileName, "Log File", "File Name", "Brevolin.log"},
        {profile::FieldSeparator, "CSV", "FieldSeparator", ";"},
        {profile::FontFaceName, "MessageFont", "lfFaceName", "Courier"},
        {profile::FieldPreviewColumns, "SplitLB", "FieldPreviewDlg", ""},
        {profile::MailingFolder, "Folders", "Mailings", ""},
        {profile::TextFileFolder, "Folders", "Text Files", ""},
        {profile::CsvFileFolder, "Folders", "CSV Files", ""},
        {profile::InputFileFolder, "Folders", "Input Files", ""},
        {profile::LogFileFolder, "Folders", "Log Files", ""},
        {profile::CaFileFolder, "Folders", "CA Files", ""},
    };
    for (const StringCase& c : strings) {
        ScopedConfigDir dir;
        SCOPED_TRACE(std::string(c.section) + "/" + c.entry);
        EXPECT_EQ(GetProfileString(c.setting), c.defaultValue);
        ASSERT_TRUE(WriteProfileString(c.setting, "12,40;x"));
        EXPECT_EQ(GetProfileString(c.section, c.entry, "-"), "12,40;x");
    }
    EXPECT_STREQ(profile::MessageFontSection, "MessageFont");
    EXPECT_STREQ(profile::SplitLBSection, "SplitLB");
    EXPECT_STREQ(profile::RecentFileListSection, "Recent File List");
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

    // The names as they are, blanks included.
    const std::string ini = ReadFileBytes(ProfilePath());
    EXPECT_NE(ini.find("[Send Options]\nRetry Count=7\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[Log File]\nFile Name=x y.log\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[CSV]\nFieldSeparator=::\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find('%'), std::string::npos) << ini;
}

// A profile written with "%20" in its names, or edited by hand, reads as it was meant, and the
// next write gives the plain form.
TEST(Profile, ReadsEscapedAndHandEditedNamesAndRewritesThemPlain) {
    ScopedConfigDir dir;
    ASSERT_TRUE(WriteFileBytes(ProfilePath(), "[Send%20Options]\nRetry%20Count=5\n"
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
    const std::string ini = ReadFileBytes(ProfilePath());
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
