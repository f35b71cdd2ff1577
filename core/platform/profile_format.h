#pragma once
// The file format of the profile: an INI file whose sections and entries are written as they are
// named, blanks included ("[Send Options]", "Retry Count=3"), so that a user can read and edit it.
//
//     QSettings settings(path, profileFormat());
//
// Reading also takes the form Qt's own INI format writes, with "%20" and other "%XX" escapes in
// the names ("[Send%20Options]"), and its quoted and escaped values; a file of either form is
// rewritten in the plain one. Values are texts: a value with blanks at either end, a backslash, a
// double quote at its start or a control character is written in double quotes with "\" escapes.
// Blanks around names, the "=" and an unquoted value are ignored, as are empty lines and lines
// that begin with ";" or "#".
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

// The registered format (registered on first use, from any thread).
QSettings::Format profileFormat();

// The two halves, for tests: a file's bytes to "section/entry" keys and back.
bool readProfileText(const QByteArray& bytes, QSettings::SettingsMap& map);
QByteArray writeProfileText(const QSettings::SettingsMap& map);
