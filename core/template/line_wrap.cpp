#include "core/template/line_wrap.h"

#include <cstddef>

namespace {

bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// Wraps one line that is longer than the width: a line without blanks is cut into pieces of width
// bytes, each followed by an LF; otherwise it is cut at the last blank or tab found from index
// width down to 1 (or, when there is none, after width bytes) until what is left fits, and the
// rest goes out as it is.
//
// The backward search stays linear overall: when it runs through the whole window without finding
// a blank, width bytes are cut; when it finds one, it has looked only at bytes that the previous
// cut brought into the window, never more than that cut consumed.
void wrapLongLine(std::string_view line, std::size_t width, std::string& out) {
    if (line.find_first_of(" \t") == std::string_view::npos) {
        for (std::size_t offset = 0; offset < line.size(); offset += width) {
            out.append(line.substr(offset, width));
            out.push_back('\n');
        }
        return;
    }
    while (line.size() > width) {
        std::size_t cut = 0;
        for (std::size_t k = width; k >= 1; --k) {
            if (isBlankOrTab(line[k])) {
                cut = k;
                break;
            }
        }
        if (cut != 0) {
            out.append(line.substr(0, cut));
            out.push_back('\n');
            line.remove_prefix(cut + 1); // the blank or tab gives way to the line break
        } else {
            out.append(line.substr(0, width));
            out.push_back('\n');
            line.remove_prefix(width);
        }
    }
    out.append(line);
}

} // namespace

std::string WrapLines(std::string_view text, int width) {
    const std::size_t w = width < 1 ? 1 : static_cast<std::size_t>(width);
    std::string out;
    out.reserve(text.size() + text.size() / w + 1);

    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lf = text.find('\n', pos);
        if (lf != std::string_view::npos) {
            // The bytes before the LF, a CR included: a line of width characters and its CR LF
            // stays whole.
            const std::size_t n = lf - pos;
            const std::string_view line = text.substr(pos, n + 1);
            pos = lf + 1;
            if (n <= w + 1)
                out.append(line);
            else
                wrapLongLine(line, w, out);
        } else {
            // The last line, without a line end.
            const std::string_view line = text.substr(pos);
            pos = text.size();
            if (line.size() <= w)
                out.append(line);
            else
                wrapLongLine(line, w, out);
        }
    }
    return out;
}
