/*
 * Turns INI text into the flat "section/entry" map of QSettings and back. Reading goes line by
 * line, remembers the current section and decodes names and values apart; writing groups the map
 * by section again and encodes both. QSettings reaches the two halves through the device callbacks
 * that profileFormat registers. Each escape rule on the writing side answers a step of the reader,
 * so a change to one side needs its match on the other.
 */
#include "core/platform/profile_format.h"

#include <QIODevice>

#include <map>
#include <vector>

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// Strips spaces and tabs only, the same blanks that encodedName and writtenValue protect at the
// ends of a text; QString::trimmed would take more than they guard.
QString trimmedBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Gives -1 for anything but a hex digit; callers test the sign before they use the number.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// "%XX" (a byte of UTF-8) and "%UXXXX" (a UTF-16 unit), as Qt's INI format escapes names.
QString decodedName(const QString& name) {
    // Collected as bytes and converted once at the end, because one character may span several
    // escapes: "%C3%A9" is the two bytes of a single "é".
    QByteArray utf8;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Needs all six characters. A malformed escape such as "%U00G1" falls through to the test
        // below, where "U" is no hex digit either, and its "%" is kept as text.
        if (name[i] == u'%' && i + 5 < name.size() && name[i + 1] == u'U') {
            int value = 0;
            bool ok = true;
            for (int k = 2; k < 6 && ok; ++k) {
                const int d = hexDigit(name[i + k]);
                ok = d >= 0;
                value = value * 16 + d;
            }
            if (ok) {
                utf8 += QString(QChar(static_cast<char16_t>(value))).toUtf8();
                i += 5;
                continue;
            }
        }
        // A "%" with fewer than two characters after it, as in "100%", stands for itself.
        if (name[i] == u'%' && i + 2 < name.size()) {
            const int high = hexDigit(name[i + 1]);
            const int low = hexDigit(name[i + 2]);
            if (high >= 0 && low >= 0) {
                utf8 += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        utf8 += QString(name[i]).toUtf8();
    }
    return QString::fromUtf8(utf8);
}

// A name as it is, but for what would read back as something else.
QString encodedName(const QString& name, bool section) {
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // The reader trims blanks at the ends of a name, so only those are escaped; inner ones
        // stay readable.
        const bool edge = (i == 0 || i == name.size() - 1) && isBlank(c);
        // Bare, "%" would begin an escape, "=" would end the entry name, and a first ";", "#" or
        // "[" would turn the line into a comment or a heading. Every character escaped here is
        // below 0x80, so two digits are enough: " Retry=1" becomes "%20Retry%3D1".
        const bool special = c == u'%' || c == u'=' || c.unicode() < 0x20 ||
                             (section && (c == u'[' || c == u']')) ||
                             (i == 0 && (c == u';' || c == u'#' || c == u'['));
        if (edge || special)
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString unquotedValue(const QString& raw) {
    // Trimmed before the quotes are taken off, so that blanks inside them survive.
    QString text = trimmedBlanks(raw);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar e = text[++i];
            switch (e.unicode()) {
            case u'n':
                out += u'\n';
                break;
            case u'r':
                out += u'\r';
                break;
            case u't':
                out += u'\t';
                break;
            case u'0':
                out += QChar(0);
                break;
            case u'x': {
                int value = 0;
                int digits = 0;
                while (digits < 4 && i + 1 < text.size() && hexDigit(text[i + 1]) >= 0) {
                    value = value * 16 + hexDigit(text[++i]);
                    ++digits;
                }
                out += QChar(static_cast<char16_t>(value));
                break;
            }
            default:
                out += e; // \\, \", and anything else stands for itself
            }
            continue;
        }
        out += c;
    }
    // Qt's format doubles an "@" that begins a text.
    if (out.startsWith(QLatin1String("@@")))
        out.remove(0, 1);
    return out;
}

QString writtenValue(const QString& value) {
    bool quote = value.startsWith(u'"') ||
                 (!value.isEmpty() && (isBlank(value.front()) || isBlank(value.back())));
    // Escapes are written only in the quoted form, so these characters must select it. Written
    // bare, C:\new would read back with a line break in place of "\n".
    for (const QChar c : value)
        if (c == u'\\' || c.unicode() < 0x20)
            quote = true;
    // unquotedValue takes one "@" off a leading pair, so "@home" is written as "@@home". The
    // choice to quote rests on the value without the added "@".
    QString text = value.startsWith(u'@') ? u'@' + value : value;
    if (!quote)
        return text;
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + u'"';
}

bool readDevice(QIODevice& device, QSettings::SettingsMap& map) {
    return readProfileText(device.readAll(), map);
}

bool writeDevice(QIODevice& device, const QSettings::SettingsMap& map) {
    const QByteArray bytes = writeProfileText(map);
    // A short write or -1 counts as failure, and the result tells QSettings so.
    return device.write(bytes) == bytes.size();
}

} // namespace

// Lines that make no sense are skipped and the result is true throughout, so a damaged file still
// yields its readable entries. When a key occurs twice, the later line wins.
bool readProfileText(const QByteArray& bytes, QSettings::SettingsMap& map) {
    QString section;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        QString line = QString::fromUtf8(rawLine);
        // Goes before the trimming, which knows only spaces and tabs and would stop at the "\r" of
        // a CRLF file.
        if (line.endsWith(u'\r'))
            line.chop(1);
        line = trimmedBlanks(line);
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // Without a closing "]" the rest of the line is the name.
            section = decodedName(trimmedBlanks(line.mid(1, close < 0 ? -1 : close - 1)));
            continue;
        }
        // The first "=" splits the line, so a value may hold more of them. A line without one, or
        // with nothing before it, is dropped.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        QString key = decodedName(trimmedBlanks(line.left(equals)));
        // Qt's format writes a key of a subgroup with "\".
        key.replace(u'\\', u'/');
        // "Retry%20Count=3" under [Send Options] is stored as "Send Options/Retry Count". Entries
        // of [General] get no prefix, the counterpart of the writer's choice for keys without a
        // slash.
        const QString name =
            section.isEmpty() || section == QLatin1String("General") ? key : section + u'/' + key;
        map.insert(name, unquotedValue(line.mid(equals + 1)));
    }
    return true;
}

QByteArray writeProfileText(const QSettings::SettingsMap& map) {
    // Sections in the order of their names, entries in theirs, as the map holds them.
    std::map<QString, std::vector<std::pair<QString, QString>>> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Only the first slash separates the section: "a/b/c" goes under [a] as "b/c", which reads
        // back as the same key.
        const qsizetype slash = it.key().indexOf(u'/');
        const QString section = slash < 0 ? QStringLiteral("General") : it.key().left(slash);
        const QString entry = slash < 0 ? it.key() : it.key().mid(slash + 1);
        sections[section].emplace_back(entry, it.value().toString());
    }
    QString text;
    for (const auto& [section, entries] : sections) {
        // An empty line goes between sections but not before the first; an empty map gives an
        // empty file.
        if (!text.isEmpty())
            text += u'\n';
        text += u'[' + encodedName(section, true) + QLatin1String("]\n");
        for (const auto& [entry, value] : entries)
            text += encodedName(entry, false) + u'=' + writtenValue(value) + u'\n';
    }
    return text.toUtf8();
}

QSettings::Format profileFormat() {
    // The static registers the format once, even when several threads come first together. Each
    // further registration would use up another of the limited custom formats of QSettings.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), readDevice, writeDevice);
    return format;
}
