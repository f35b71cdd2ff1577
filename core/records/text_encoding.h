#pragma once
// The two encodings a records file from elsewhere comes in: UTF-8 (the system code page here)
// and Windows code page 1252, which spreadsheets on Windows still write.
//
//     std::string text(bytes);
//     if (!IsValidUtf8(text))
//         text = Windows1252ToUtf8(text);
#include <string>
#include <string_view>

// True when text is well-formed UTF-8: no stray continuation byte, no truncated sequence, no
// overlong form, no surrogate, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The text read as Windows-1252, in UTF-8. The five bytes that code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number, so no byte is lost.
std::string Windows1252ToUtf8(std::string_view text);
