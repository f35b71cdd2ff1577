#pragma once
// The content of a message that is more than one plain text: the text with its HTML alternative,
// and attachments, as one MIME entity built with GMime.
//
//     MessageContent content;
//     content.text = merged text (CR LF), wrapped as a plain message's;
//     content.html = markdownToHtml(...);            // empty: no HTML part
//     content.attachments.push_back(*loadAttachment("list.pdf", mailingFolder));
//     std::string entity = buildMimeEntity(content);
//
// The entity is its Content-Type and Content-Transfer-Encoding lines, the empty line and the body,
// with CR LF line ends and no line over 998 bytes: text and HTML go as 7bit when they are ASCII
// with short lines, otherwise quoted-printable; attachments as base64, their file names encoded
// as RFC 2231 says where they are not ASCII. Text alone gives a text/plain entity, text and HTML
// multipart/alternative, and attachments put either into multipart/mixed.
#include "core/platform/result.h"

#include <string>
#include <string_view>
#include <vector>

struct Attachment {
    std::string fileName;    // the name the reader sees: the path's last part
    std::string contentType; // "application/pdf"
    std::string bytes;
};

struct MessageContent {
    std::string text;
    std::string html;
    std::vector<Attachment> attachments;
};

std::string buildMimeEntity(const MessageContent& content);

// The file at path, relative paths taken from baseFolder. Fails with the file and the system's
// reason ("Cannot read attachment list.pdf: No such file or directory").
Result<Attachment> loadAttachment(const std::string& path, const std::string& baseFolder);

// Whether loadAttachment would find the file and may read it, without reading it: the same
// message when not.
Status checkAttachment(const std::string& path, const std::string& baseFolder);

// The file names a data field's value names: cut at ';', ',', TAB, CR and LF, blanks around each
// removed, empty ones left out.
std::vector<std::string> splitFileList(std::string_view value);

// The bare addresses of an address list as a header holds it ("Ann <ann@x.org>, bob@y.org"),
// read by GMime's parser; names, comments and groups are left out.
std::vector<std::string> parseAddressList(std::string_view text);
