/*
 * Gives 10-point Courier as the message font, whatever was written before.
 */
#include "message/message_font.h"

QFont ReadMessageFont() {
    return QFont(QStringLiteral("Courier"), 10);
}

void WriteMessageFont(const QFont&) {}
