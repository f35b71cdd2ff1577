#pragma once
// Every section and entry that the program keeps in its profile, with its default, in one place.
// Callers name a setting from this table instead of spelling its section and entry.
#include "core/platform/profile.h"
#include "core/platform/result.h"

#include <iterator>
#include <string>

struct IntSetting {
    const char* section;
    const char* entry;
    int defaultValue;
};

struct StringSetting {
    const char* section;
    const char* entry;
    const char* defaultValue;
};

namespace profile {

inline constexpr IntSetting RetryCount{"Send Options", "Retry Count", 3};
inline constexpr IntSetting SleepTime{"Send Options", "Sleep Time", 10};
// 0 = Yes (continue), anything else = No (stop).
inline constexpr IntSetting ExceptionDialogDefault{"Send Options", "Exception Dialog Default", 0};
// Seconds. The Options dialog reads it with 10; the send exception dialog with 0 (raised to 1).
inline constexpr IntSetting ExceptionDialogTimeout{"Send Options", "Exception Dialog Timeout", 10};
inline constexpr IntSetting ExceptionDialogTimeoutForDialog{"Send Options",
                                                            "Exception Dialog Timeout", 0};
// Deliveries a minute the send worker keeps to; 0 sets no limit.
inline constexpr IntSetting MessagesPerMinute{"Send Options", "Messages per minute", 0};
// Messages the send worker sends over one connection and login before it opens a new one; 1
// gives each message a connection of its own.
inline constexpr IntSetting MessagesPerConnection{"Send Options", "Messages per connection", 100};
inline constexpr StringSetting LogFileName{"Log File", "File Name", "Brevolin.log"};
inline constexpr IntSetting CharsPerLine{"Formatting", "CharsPerLine", 60};
inline constexpr IntSetting IsToolTipsActive{"Custom", "IsToolTipsActive", 1};
// Milliseconds; written as 30000 at every start of the program.
inline constexpr IntSetting MailMutexTimeout{"MailMutex", "Timeout", 30000};
inline constexpr StringSetting FieldSeparator{"CSV", "FieldSeparator", ";"};

inline constexpr const char* MessageFontSection = "MessageFont";
inline constexpr IntSetting FontHeight{"MessageFont", "lfHeight", 10};
inline constexpr IntSetting FontWidth{"MessageFont", "lfWidth", 0};
inline constexpr IntSetting FontEscapement{"MessageFont", "lfEscapement", 0};
inline constexpr IntSetting FontOrientation{"MessageFont", "lfOrientation", 0};
inline constexpr IntSetting FontWeight{"MessageFont", "lfWeight", 0};
inline constexpr IntSetting FontItalic{"MessageFont", "lfItalic", 0};
inline constexpr IntSetting FontUnderline{"MessageFont", "lfUnderline", 0};
inline constexpr IntSetting FontStrikeOut{"MessageFont", "lfStrikeOut", 0};
inline constexpr IntSetting FontCharSet{"MessageFont", "lfCharSet", 0};
inline constexpr IntSetting FontOutPrecision{"MessageFont", "lfOutPrecision", 0};
inline constexpr IntSetting FontClipPrecision{"MessageFont", "lfClipPrecision", 0};
inline constexpr IntSetting FontQuality{"MessageFont", "lfQuality", 0};
inline constexpr IntSetting FontPitchAndFamily{"MessageFont", "lfPitchAndFamily", 0};
inline constexpr StringSetting FontFaceName{"MessageFont", "lfFaceName", "Courier"};

// Column positions of a split list control, "," separated; the entry is the control's name.
inline constexpr const char* SplitLBSection = "SplitLB";
inline constexpr StringSetting FieldPreviewColumns{"SplitLB", "FieldPreviewDlg", ""};

// Where the user left the bars of a mailing window, in pixels: the height of the upper row and the
// width of the left column, which the next mailing window opens with.
inline constexpr IntSetting SplitterRowHeight{"Mailing Window", "Upper Row Height", 140};
inline constexpr IntSetting SplitterColumnWidth{"Mailing Window", "Left Column Width", 495};

// The folder each kind of file dialog opened in last; empty until one has been used.
inline constexpr StringSetting MailingFolder{"Folders", "Mailings", ""};
inline constexpr StringSetting TextFileFolder{"Folders", "Text Files", ""};
inline constexpr StringSetting CsvFileFolder{"Folders", "CSV Files", ""};
inline constexpr StringSetting InputFileFolder{"Folders", "Input Files", ""};
inline constexpr StringSetting LogFileFolder{"Folders", "Log Files", ""};
inline constexpr StringSetting CaFileFolder{"Folders", "CA Files", ""};

// The most-recently-used file list kept by the document framework.
inline constexpr const char* RecentFileListSection = "Recent File List";
inline constexpr int RecentFileCount = 4;

// Every entry above once (ExceptionDialogTimeoutForDialog reads the entry ExceptionDialogTimeout
// names, with a default of its own). A new setting joins one of these lists.
inline constexpr IntSetting intSettings[] = {
    RetryCount,
    SleepTime,
    ExceptionDialogDefault,
    ExceptionDialogTimeout,
    MessagesPerMinute,
    MessagesPerConnection,
    CharsPerLine,
    IsToolTipsActive,
    MailMutexTimeout,
    FontHeight,
    FontWidth,
    FontEscapement,
    FontOrientation,
    FontWeight,
    FontItalic,
    FontUnderline,
    FontStrikeOut,
    FontCharSet,
    FontOutPrecision,
    FontClipPrecision,
    FontQuality,
    FontPitchAndFamily,
    SplitterRowHeight,
    SplitterColumnWidth,
};
inline constexpr StringSetting stringSettings[] = {
    LogFileName,    FieldSeparator, FontFaceName,    FieldPreviewColumns, MailingFolder,
    TextFileFolder, CsvFileFolder,  InputFileFolder, LogFileFolder,       CaFileFolder,
};

namespace detail {
constexpr bool sameText(const char* a, const char* b) {
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}
constexpr bool sameEntry(const char* s1, const char* e1, const char* s2, const char* e2) {
    return sameText(s1, s2) && sameText(e1, e2);
}
constexpr bool named(const char* text) {
    return text != nullptr && *text != '\0';
}
// Every entry has a section and a name, and no two share both.
constexpr bool entriesAreNamedAndUnique() {
    constexpr std::size_t ints = std::size(intSettings);
    constexpr std::size_t all = ints + std::size(stringSettings);
    auto section = [](std::size_t i) {
        return i < ints ? intSettings[i].section : stringSettings[i - ints].section;
    };
    auto entry = [](std::size_t i) {
        return i < ints ? intSettings[i].entry : stringSettings[i - ints].entry;
    };
    for (std::size_t i = 0; i < all; ++i) {
        if (!named(section(i)) || !named(entry(i)))
            return false;
        if (i >= ints && stringSettings[i - ints].defaultValue == nullptr)
            return false;
        for (std::size_t j = i + 1; j < all; ++j)
            if (sameEntry(section(i), entry(i), section(j), entry(j)))
                return false;
    }
    return true;
}
} // namespace detail

static_assert(detail::entriesAreNamedAndUnique(),
              "a profile setting without a section or name, or two settings with one entry");
static_assert(detail::sameEntry(ExceptionDialogTimeoutForDialog.section,
                                ExceptionDialogTimeoutForDialog.entry,
                                ExceptionDialogTimeout.section, ExceptionDialogTimeout.entry));

} // namespace profile

int GetProfileInt(const IntSetting& setting);
std::string GetProfileString(const StringSetting& setting);
[[nodiscard]] bool WriteProfileInt(const IntSetting& setting, int value);
[[nodiscard]] bool WriteProfileString(const StringSetting& setting, const std::string& value);
// A value whose loss costs the user nothing typed: one just read, or a default, put back so that
// the profile lists every setting in use, or the windows' layout and folders. A failed write is
// not reported; the profile keeps what it had, and the next read gives the same value again.
void keepProfileInt(const IntSetting& setting, int value);
void keepProfileString(const StringSetting& setting, const std::string& value);
// What the user chose (Send Options, the message font, the field separator): a failed write
// says so, naming the profile's file.
Status saveProfileInt(const IntSetting& setting, int value);
Status saveProfileString(const StringSetting& setting, const std::string& value);
