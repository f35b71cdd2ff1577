#pragma once
// The MIME side of a message: which transfer encoding the body needs, the body in that encoding,
// the Message-ID, and a subject that is not plain ASCII as RFC 2047 encoded words.
//
//   TransferEncoding e = chooseTransferEncoding(body, serverOffers8BitMime);
//   std::string lines = mimeHeaderLines(makeMessageId(sender), e);   // Message-ID ... CTE
//   std::string wire = encodeBody(body, e);
//
// The body is declared text/plain in UTF-8, the program's text encoding. Plain ASCII goes as
// 7bit, unchanged; other text as 8bit where the server takes BODY=8BITMIME, else as
// quoted-printable. A body with a line longer than 998 bytes or a NUL byte goes as
// quoted-printable whatever the server takes: no line of the message text passes what SMTP
// carries, and no NUL goes out raw.
#include <cstddef>
#include <string>
#include <string_view>

// The one rule for the line ends of a message as SMTP carries it: a bare LF, a lone CR, and a run
// of CRs with or without an LF after it, each become one CR LF. Before softBreaksEnd, CR CR LF (the
// soft line break a header value may hold) is removed instead. Every body goes through this
// once: as it stands for 7bit and 8bit, before the encoding for quoted-printable.
std::string transferLineEnds(std::string_view text, std::size_t softBreaksEnd = 0);

enum class TransferEncoding { SevenBit, EightBit, QuotedPrintable };

// The longest line SMTP carries, its CR LF left out (RFC 5321, 4.5.3.1.6).
inline constexpr std::size_t kMaxTextLineBytes = 998;

// Whether a line of text (lines end in CR LF) is longer than limit bytes.
bool hasLineOver(std::string_view text, std::size_t limit);

// "7bit", "8bit", "quoted-printable".
const char* transferEncodingName(TransferEncoding encoding);

TransferEncoding chooseTransferEncoding(const std::string& body, bool eightBitMime);
// The same, for a caller that has the body's transferLineEnds already (it goes into the message).
TransferEncoding chooseTransferEncoding(const std::string& body, std::string_view transferredBody,
                                        bool eightBitMime);

// The body as it goes into the message text: unchanged for 7bit and 8bit; for quoted-printable,
// its line ends made CR LF by transferLineEnds, then encoded with lines of at most 76 characters.
std::string encodeBody(const std::string& body, TransferEncoding encoding);

// "<32 hex digits.seconds@domain>" with the domain of the sender address, unique for each call.
std::string makeMessageId(const std::string& sender);

// Message-ID, MIME-Version, Content-Type and Content-Transfer-Encoding, each ending in CR LF.
std::string mimeHeaderLines(const std::string& messageId, TransferEncoding encoding);

// Whether every byte is 7-bit ASCII.
bool isAscii(const std::string& text);

// The value of a Subject line for a subject that is not plain ASCII: the text a reader would see
// (line breaks folded as a header value folds them) as base64 encoded words of whole UTF-8
// characters, folded so that no line of "Subject: " and the value passes 78 characters.
std::string encodedWords(const std::string& text);
