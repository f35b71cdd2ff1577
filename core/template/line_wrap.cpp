#include "core/template/line_wrap.h"

#include "core/platform/byte_text.h"

#include <cstddef>
#include <vector>

namespace {

bool hasBlankOrTab(std::string_view text) {
    for (const char c : text)
        if (isBlank(c))
            return true;
    return false;
}

// The length of the UTF-8 character that begins at text[i]: the whole sequence when it is well
// formed, else 1, so that a stray byte counts as one character and is never split from nothing.
std::size_t characterLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 1 || i + length > text.size())
        return 1;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 1;
    return length;
}

// The byte offset of every character of line, and the line's size behind the last.
void characterStarts(std::string_view line, std::vector<std::size_t>& starts) {
    starts.clear();
    for (std::size_t i = 0; i < line.size(); i += characterLength(line, i))
        starts.push_back(i);
    starts.push_back(line.size());
}

std::size_t characterCount(std::string_view text, std::size_t limit) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size() && count <= limit; ++count)
        i += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : characterLength(text, i);
    return count;
}

// The cuts of a line of count characters, the character i starting at byte at(i) (at(count) is
// the line's size): a line without blanks is cut into pieces of width characters, each followed by
// an LF; otherwise it is cut at the last blank or tab found from character width down to 1 (or,
// when there is none, after width characters) until what is left fits, and the rest goes out as
// it is.
//
// The backward search stays linear overall: when it runs through the whole window without finding
// a blank, width characters are cut; when it finds one, it has looked only at characters that the
// previous cut brought into the window, never more than that cut consumed.
template <typename At>
void wrapCharacters(std::string_view line, std::size_t count, std::size_t width, At at,
                    std::string& out) {
    const auto piece = [&](std::size_t from, std::size_t to) {
        out.append(line.substr(at(from), at(to) - at(from)));
    };
    if (!hasBlankOrTab(line)) {
        for (std::size_t first = 0; first < count; first += width) {
            piece(first, first + width < count ? first + width : count);
            out.push_back('\n');
        }
        return;
    }
    std::size_t first = 0;
    while (count - first > width) {
        std::size_t cut = 0;
        for (std::size_t k = width; k >= 1; --k) {
            if (isBlank(line[at(first + k)])) {
                cut = k;
                break;
            }
        }
        piece(first, first + (cut != 0 ? cut : width));
        out.push_back('\n');
        first += cut != 0 ? cut + 1 : width; // the blank or tab gives way to the line break
    }
    piece(first, count);
}

// Wraps one line that is longer than the width, counting characters. For ASCII text, characters
// are bytes, and no table of character starts is made (most merged messages are ASCII, and most
// of a send's own time went into that table).
void wrapLongLine(std::string_view line, std::size_t width, std::string& out,
                  std::vector<std::size_t>& starts) {
    if (isAsciiText(line)) {
        wrapCharacters(
            line, line.size(), width, [](std::size_t i) { return i; }, out);
        return;
    }
    characterStarts(line, starts);
    wrapCharacters(
        line, starts.size() - 1, width, [&](std::size_t i) { return starts[i]; }, out);
}

} // namespace

std::string WrapLines(std::string_view text, int width) {
    const std::size_t w = width < 1 ? 1 : static_cast<std::size_t>(width);
    std::string out;
    out.reserve(text.size() + text.size() / w + 1);
    std::vector<std::size_t> starts;

    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lf = text.find('\n', pos);
        if (lf != std::string_view::npos) {
            // The characters before the LF, a CR included: a line of width characters and its
            // CR LF stays whole.
            const std::size_t n = lf - pos;
            const std::string_view line = text.substr(pos, n + 1);
            pos = lf + 1;
            if (n <= w + 1 || characterCount(line.substr(0, n), w + 1) <= w + 1)
                out.append(line);
            else
                wrapLongLine(line, w, out, starts);
        } else {
            // The last line, without a line end.
            const std::string_view line = text.substr(pos);
            pos = text.size();
            if (line.size() <= w || characterCount(line, w) <= w)
                out.append(line);
            else
                wrapLongLine(line, w, out, starts);
        }
    }
    return out;
}
