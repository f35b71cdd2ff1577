#pragma once
// The two encodings a records file from elsewhere comes in: UTF-8 (the system code page here)
// and Windows code page 1252, which spreadsheets on Windows still write.
//
//     std::string text(bytes);
//     if (!isValidUtf8(text))
//         text = windows1252ToUtf8(text);
#include "core/platform/win_types.h"

#include <string>
#include <string_view>

// True when text is well-formed UTF-8: no stray continuation byte, no truncated sequence, no
// overlong form, no surrogate, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// The text read as Windows-1252, in UTF-8. The five bytes that code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number, so no byte is lost.
std::string windows1252ToUtf8(std::string_view text);

// What an imported text file turned out to be, after decodeImportText.
struct ImportTextDecoding {
    UINT refusalId = 0; // non-zero: not a text file to import (ZIP, OLE, UTF-16), with this message
    bool byteOrderMarkDropped = false;
    bool readAsWindows1252 = false;
};

// Makes the bytes of a records or CSV file ready to read: refuses a ZIP archive (.xlsx, .ods), an
// OLE compound file (.xls) and UTF-16 text, each with a message that names it and says to save the
// file as CSV; drops a UTF-8 byte-order mark; reads text that is not UTF-8 as Windows-1252. bytes
// is left pointing at the text to read, which is decoded into storage when it had to be converted
// (so storage must outlive the use of bytes).
ImportTextDecoding decodeImportText(std::string_view& bytes, std::string& storage);
