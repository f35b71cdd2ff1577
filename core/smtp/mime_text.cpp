#include "core/smtp/mime_text.h"

#include "core/platform/byte_text.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The longest run of text one encoded word carries: 42 bytes give 56 base64 characters, so a
// word is 68 characters, and "Subject: " or the folding blank in front of it stays within 78.
constexpr std::size_t kWordBytes = 42;

bool isUtf8Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

void encodeLine(const std::string& line, std::string& out) {
    std::size_t width = 0;
    auto put = [&](const char* token, std::size_t length) {
        // A soft line break "=" keeps every encoded line within 76 characters.
        if (width + length > 75) {
            out += "=\r\n";
            width = 0;
        }
        out.append(token, length);
        width += length;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        const bool last = i + 1 == line.size();
        const bool literal =
            (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
        if (literal) {
            const char token[1] = {static_cast<char>(c)};
            put(token, 1);
        } else {
            const char token[3] = {'=', kHex[c >> 4], kHex[c & 15]};
            put(token, 3);
        }
    }
}

std::string senderDomain(const std::string& sender) {
    const auto at = sender.rfind('@');
    std::string domain;
    if (at != std::string::npos) {
        for (std::size_t i = at + 1; i < sender.size(); ++i) {
            const char c = sender[i];
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.';
            if (!ok)
                break;
            domain += c;
        }
    }
    while (!domain.empty() && domain.back() == '.')
        domain.pop_back();
    while (!domain.empty() && domain.front() == '.')
        domain.erase(0, 1);
    return domain.empty() ? std::string("localhost") : domain;
}

} // namespace

namespace {

// Whether one of the eight bytes of word is byte.
bool hasByte(std::uint64_t word, unsigned char byte) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    const std::uint64_t x = word ^ (kOnes * byte);
    return ((x - kOnes) & ~x & (kOnes << 7)) != 0;
}

// The position of the first CR or LF at or after from, or the text's size: eight bytes at a time
// through the runs of text between line ends.
std::size_t nextLineEnd(std::string_view text, std::size_t from) {
    std::size_t i = from;
    while (i + 8 <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (hasByte(word, '\r') || hasByte(word, '\n'))
            break;
        i += 8;
    }
    while (i < text.size() && text[i] != '\r' && text[i] != '\n')
        ++i;
    return i;
}

} // namespace

std::string transferLineEnds(std::string_view text, std::size_t softBreaksEnd) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    char prev = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bytes up to the next CR or LF go as they are, in one piece.
        const std::size_t end = nextLineEnd(text, i);
        if (end > i) {
            out.append(text.data() + i, end - i);
            prev = text[end - 1];
            i = end;
            if (i == text.size())
                break;
        }
        const char b = text[i];
        if (b == '\r') {
            if (i < softBreaksEnd && text.compare(i, 3, "\r\r\n") == 0) {
                i += 2;
                prev = '\n';
                continue;
            }
            if (prev != '\r') {
                out += '\r';
                // A lone CR is a line end too. Sent bare, "\r.\r\n" would look like the end of
                // the data to a lenient receiver; as CR LF the dot that follows gets doubled.
                std::size_t next = i + 1;
                while (next < text.size() && text[next] == '\r')
                    ++next;
                if (next == text.size() || text[next] != '\n')
                    out += '\n';
            }
        } else {
            // SMTP lines end in CR LF; the line wrap inserts a lone LF.
            if (out.empty() || out.back() != '\r')
                out += '\r';
            out += '\n';
        }
        prev = b;
    }
    return out;
}

const char* transferEncodingName(TransferEncoding encoding) {
    switch (encoding) {
    case TransferEncoding::EightBit:
        return "8bit";
    case TransferEncoding::QuotedPrintable:
        return "quoted-printable";
    case TransferEncoding::SevenBit:
        break;
    }
    return "7bit";
}

bool isAscii(const std::string& text) {
    return isAsciiText(text);
}

bool hasLineOver(std::string_view text, std::size_t limit) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        if ((end == std::string_view::npos ? text.size() : end) - start > limit)
            return true;
        if (end == std::string_view::npos)
            return false;
        start = end + 2;
    }
}

TransferEncoding chooseTransferEncoding(const std::string& body, bool eightBitMime) {
    return chooseTransferEncoding(body, transferLineEnds(body), eightBitMime);
}

TransferEncoding chooseTransferEncoding(const std::string& body, std::string_view transferredBody,
                                        bool eightBitMime) {
    // A line longer than SMTP carries, or a NUL, goes only in quoted-printable: soft line breaks
    // and "=00" keep the text as it was.
    if (body.find('\0') != std::string::npos || hasLineOver(transferredBody, kMaxTextLineBytes))
        return TransferEncoding::QuotedPrintable;
    if (isAscii(body))
        return TransferEncoding::SevenBit;
    return eightBitMime ? TransferEncoding::EightBit : TransferEncoding::QuotedPrintable;
}

std::string encodeBody(const std::string& body, TransferEncoding encoding) {
    if (encoding != TransferEncoding::QuotedPrintable)
        return body;
    const std::string text = transferLineEnds(body);
    // Every line end is CR LF now, and no CR or LF is left inside a line.
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", pos);
        encodeLine(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos), out);
        if (end == std::string::npos)
            break;
        out += "\r\n";
        pos = end + 2;
    }
    return out;
}

std::string makeMessageId(const std::string& sender) {
    static std::atomic<unsigned> counter{0};
    // One generator per thread, seeded once from the system's entropy: asking the system for
    // every message costs far more than the message (on a virtual machine each draw may trap).
    // The counter in the last part keeps two identifiers of one process apart whatever the draws.
    thread_local std::mt19937 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(),
                           device(), device(), device(), device()};
        return std::mt19937(seed);
    }();
    // Four draws of eight hex digits each, upper case, written straight into the identifier.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string id = "<";
    id.reserve(64 + sender.size());
    for (int i = 0; i < 4; ++i) {
        const auto part = static_cast<std::uint32_t>(generator()) ^ (i == 3 ? counter++ : 0u);
        for (int shift = 28; shift >= 0; shift -= 4)
            id += kHex[(part >> shift) & 0xF];
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    id += '.';
    id += std::to_string(seconds);
    id += '@';
    id += senderDomain(sender);
    id += '>';
    return id;
}

std::string mimeHeaderLines(const std::string& messageId, TransferEncoding encoding) {
    return "Message-ID: " + messageId + "\r\n" + "MIME-Version: 1.0\r\n" +
           "Content-Type: text/plain; charset=UTF-8\r\n" +
           "Content-Transfer-Encoding: " + transferEncodingName(encoding) + "\r\n";
}

std::string encodedWords(const std::string& text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos + kWordBytes < text.size() ? pos + kWordBytes : text.size();
        // A word holds whole characters: a cut in the middle of one moves back to its start.
        while (end < text.size() && end > pos &&
               isUtf8Continuation(static_cast<unsigned char>(text[end])))
            --end;
        if (end == pos)
            end = pos + kWordBytes < text.size() ? pos + kWordBytes : text.size();
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" +
               QByteArray::fromStdString(text.substr(pos, end - pos)).toBase64().toStdString() +
               "?=";
        pos = end;
    }
    return out;
}
