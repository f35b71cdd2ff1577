#pragma once
// The one boundary between core text and Qt text. The core holds bytes in the system code page,
// which here is UTF-8, with CR LF line ends; Qt holds UTF-16; editors hold "\n" line ends.
// Every place where a core string meets a widget converts through these functions, so that an
// address reads the same in the status bar, a dialog and a box.
//
//     edit->setPlainText(editorFromCore(doc.body));      // CR LF -> "\n"
//     doc.body = coreFromEditor(edit->toPlainText());    // "\n" -> CR LF
//     cursor.setPosition(editorPositionFromCore(doc.body, fault.position));
//
// Bytes that are not UTF-8 show as U+FFFD and do not come back unchanged; a lone "\n" in core
// text comes back from an editor as CR LF. A view therefore writes text back only when the user
// changed it. QtCore only.
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

// Core bytes (UTF-8) <-> a Qt string, line ends untouched.
inline QString qtFromCore(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
inline std::string coreFromQt(const QString& text) {
    return text.toUtf8().toStdString();
}

// Core text with CR LF line ends <-> editor text with "\n". A CR without LF stays as it is.
inline QString editorFromCore(std::string_view crlf) {
    QString text = qtFromCore(crlf);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}
inline std::string coreFromEditor(const QString& text) {
    QString crlf = text;
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); // pasted text may bring its own
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return coreFromQt(crlf);
}

// The editor position (UTF-16 index into editorFromCore(crlf)) of the core byte position
// bytePos. A position inside a multi-byte character maps to the character's start, the LF of a
// CR LF pair to the editor's "\n", and positions past the end to the end.
inline qsizetype editorPositionFromCore(std::string_view crlf, std::size_t bytePos) {
    std::size_t end = bytePos < crlf.size() ? bytePos : crlf.size();
    // Back to the start of the character that end is in (continuation bytes are 10xxxxxx).
    if (end < crlf.size()) {
        std::size_t start = end;
        while (start > 0 && end - start < 3 &&
               (static_cast<unsigned char>(crlf[start]) & 0xC0) == 0x80)
            --start;
        const auto lead = static_cast<unsigned char>(crlf[start]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (start < end && start + length > end)
            end = start;
    }
    if (end > 0 && crlf[end - 1] == '\r' && end < crlf.size() && crlf[end] == '\n')
        --end; // between CR and LF: the editor's "\n"
    return editorFromCore(crlf.substr(0, end)).size();
}

// The core byte position of an editor position in text (the inverse for positions the editor
// can hold).
inline std::size_t corePositionFromEditor(const QString& text, qsizetype editorPos) {
    if (editorPos < 0)
        editorPos = 0;
    return coreFromEditor(text.left(editorPos)).size();
}
