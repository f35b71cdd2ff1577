#include "ui/message/message_font.h"

#include "core/platform/profile_table.h"

#include <QFontInfo>

#include <cstdlib>
#include <string>

namespace {

// The longest face name the profile holds (the font record's 32 bytes with the terminator).
constexpr std::size_t kMaxFaceName = 31;

// The LOGFONT weights and the toolkit's share one scale (100 thin ... 400 normal ... 900 black).
constexpr int kDefaultWeight = 400;
// Pitch and family bits.
constexpr int kFixedPitch = 0x01;
constexpr int kFamilyMask = 0xF0;
constexpr int kFamilyRoman = 0x10;
constexpr int kFamilySwiss = 0x20;
constexpr int kFamilyModern = 0x30;
constexpr int kFamilyScript = 0x40;
constexpr int kFamilyDecorative = 0x50;

// A one-byte field of the font record: stored as an integer, read back into its byte.
int byteEntry(const IntSetting& setting) {
    return GetProfileInt(setting) & 0xFF;
}

// Cuts a UTF-8 name to at most max bytes without splitting a character.
std::string cutFaceName(std::string face, std::size_t max) {
    if (face.size() <= max)
        return face;
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(face[end]) & 0xC0) == 0x80)
        --end;
    face.resize(end);
    return face;
}

} // namespace

QFont readMessageFont() {
    QFont font(
        QString::fromStdString(cutFaceName(GetProfileString(profile::FontFaceName), kMaxFaceName)));
    // The height is the font's size: positive in points, negative in pixels (a character height
    // as the platform's font record gives it); 0 keeps the toolkit's default size.
    const int height = GetProfileInt(profile::FontHeight);
    if (height > 0)
        font.setPointSize(height);
    else if (height < 0)
        font.setPixelSize(std::abs(height));
    const int weight = GetProfileInt(profile::FontWeight);
    font.setWeight(
        static_cast<QFont::Weight>(weight > 0 ? std::clamp(weight, 100, 900) : kDefaultWeight));
    font.setItalic(byteEntry(profile::FontItalic) != 0);
    font.setUnderline(byteEntry(profile::FontUnderline) != 0);
    font.setStrikeOut(byteEntry(profile::FontStrikeOut) != 0);
    const int pitchAndFamily = byteEntry(profile::FontPitchAndFamily);
    if (pitchAndFamily & kFixedPitch)
        font.setFixedPitch(true);
    switch (pitchAndFamily & kFamilyMask) {
    case kFamilyRoman:
        font.setStyleHint(QFont::Serif);
        break;
    case kFamilySwiss:
        font.setStyleHint(QFont::SansSerif);
        break;
    case kFamilyScript:
        font.setStyleHint(QFont::Cursive);
        break;
    case kFamilyDecorative:
        font.setStyleHint(QFont::Decorative);
        break;
    case kFamilyModern:
    default:
        // Courier and its kind: a typewriter face when the named one is missing.
        font.setStyleHint(QFont::TypeWriter);
        break;
    }
    return font;
}

Status writeMessageFont(const QFont& font) {
    const int height = font.pointSize() > 0 ? font.pointSize() : -font.pixelSize();
    int pitchAndFamily = QFontInfo(font).fixedPitch() ? kFixedPitch : 0;
    switch (font.styleHint()) {
    case QFont::Serif:
        pitchAndFamily |= kFamilyRoman;
        break;
    case QFont::SansSerif:
        pitchAndFamily |= kFamilySwiss;
        break;
    case QFont::TypeWriter:
        pitchAndFamily |= kFamilyModern;
        break;
    case QFont::Cursive:
        pitchAndFamily |= kFamilyScript;
        break;
    case QFont::Decorative:
        pitchAndFamily |= kFamilyDecorative;
        break;
    default:
        break;
    }
    // The first failure speaks for all: every entry goes to the same file.
    return firstFailure(
        {saveProfileInt(profile::FontHeight, height), saveProfileInt(profile::FontWidth, 0),
         saveProfileInt(profile::FontEscapement, 0), saveProfileInt(profile::FontOrientation, 0),
         saveProfileInt(profile::FontWeight, static_cast<int>(font.weight())),
         saveProfileInt(profile::FontItalic, font.italic() ? 1 : 0),
         saveProfileInt(profile::FontUnderline, font.underline() ? 1 : 0),
         saveProfileInt(profile::FontStrikeOut, font.strikeOut() ? 1 : 0),
         saveProfileInt(profile::FontCharSet, 0), saveProfileInt(profile::FontOutPrecision, 0),
         saveProfileInt(profile::FontClipPrecision, 0), saveProfileInt(profile::FontQuality, 0),
         saveProfileInt(profile::FontPitchAndFamily, pitchAndFamily),
         saveProfileString(profile::FontFaceName,
                           cutFaceName(font.family().toStdString(), kMaxFaceName))});
}
