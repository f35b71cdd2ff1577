#pragma once
// The font of the message editors and the message preview: the fourteen "MessageFont" profile
// entries (Courier 10 when the profile has none; a face name longer than 31 bytes is cut there).
#include "core/platform/result.h"

#include <QFont>

QFont readMessageFont();
// Writes all fourteen entries for the font; a failure names the profile's file.
Status writeMessageFont(const QFont& font);
