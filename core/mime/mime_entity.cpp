/*
 * Turns texts and attached files into one serialised MIME entity, and splits file and address
 * lists. loadAttachment reads a file into an Attachment; buildMimeEntity wraps texts and
 * attachments in GMime parts, nests these in multiparts where needed and hands the outermost
 * object to writeEntity. The part makers return a reference that the caller owns and drops once a
 * multipart holds its own. buildMimeEntity and parseAddressList call initGMime before anything
 * else, and the helpers rely on that.
 */
#include "core/mime/mime_entity.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <gmime/gmime.h>

#include <mutex>

namespace {

// The longest line SMTP lets a message carry, without its CR LF.
constexpr std::size_t kMaxLine = 998;

// GMime must be initialised before its other calls; call_once lets several threads arrive here
// together and still run it a single time.
void initGMime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Owns one GObject reference.
template <class T> struct GRef {
    T* p;
    // Takes over the caller's reference without adding one, so the caller must not unref the
    // object as well.
    explicit GRef(T* object) : p(object) {}
    ~GRef() {
        if (p)
            g_object_unref(p);
    }
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
};

// Whether text can go out unencoded: no byte above 127, no NUL, and no line over kMaxLine. A line
// of 998 bytes passes and the 999th byte fails it; CR is not counted.
bool fitsSevenBit(const std::string& text) {
    std::size_t line = 0;
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 is negative and would slip past the comparison
        // with 0x80.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || u == 0)
            return false;
        if (c == '\n') {
            line = 0;
        } else if (c != '\r' && ++line > kMaxLine) {
            return false;
        }
    }
    return true;
}

// GMime writes its own line ends (CR LF with the DOS newline format), so the content it is given
// holds LF alone: a CR left in it would be encoded as "=0D" by quoted-printable.
std::string lfLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // The LF of a CR LF pair is skipped because the CR has already produced one:
            // "a\r\nb\rc" becomes "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// bytes are the raw content; encoding only names how GMime encodes them when the part is written.
// The memory stream copies the bytes, so the caller's buffer may go afterwards. The part keeps its
// own reference to the wrapper, and the wrapper to the stream, so both local ones are dropped
// here.
GMimePart* newPart(const char* type, const char* subtype, const std::string& bytes,
                   GMimeContentEncoding encoding) {
    GMimePart* part = g_mime_part_new_with_type(type, subtype);
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    GRef<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(stream.p, GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.p);
    g_mime_part_set_content_encoding(part, encoding);
    return part;
}

GMimePart* newTextPart(const char* subtype, const std::string& text) {
    const std::string content = lfLineEnds(text);
    GMimePart* part = newPart("text", subtype, content,
                              fitsSevenBit(content) ? GMIME_CONTENT_ENCODING_7BIT
                                                    : GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", "UTF-8");
    return part;
}

GMimePart* newAttachmentPart(const Attachment& attachment) {
    const std::string type =
        attachment.contentType.empty() ? "application/octet-stream" : attachment.contentType;
    // "application/pdf" splits into "application" and "pdf"; a type without a slash falls back to
    // application/octet-stream as a whole.
    const std::size_t slash = type.find('/');
    const std::string major = slash == std::string::npos ? "application" : type.substr(0, slash);
    const std::string minor = slash == std::string::npos ? "octet-stream" : type.substr(slash + 1);
    GMimePart* part =
        newPart(major.c_str(), minor.c_str(), attachment.bytes, GMIME_CONTENT_ENCODING_BASE64);
    // This sets "filename" on the disposition and "name" on the content type, creating the
    // disposition if there is none. It has to come before the loop below, which visits both
    // parameter lists.
    g_mime_part_set_filename(part, attachment.fileName.c_str());
    // A name that is not ASCII goes as UTF-8, whatever narrower charset could hold it.
    GMimeObject* object = GMIME_OBJECT(part);
    for (GMimeParamList* params :
         {g_mime_content_type_get_parameters(g_mime_object_get_content_type(object)),
          g_mime_content_disposition_get_parameters(
              g_mime_object_get_content_disposition(object))}) {
        for (const char* name : {"name", "filename"})
            if (GMimeParam* param = g_mime_param_list_get_parameter(params, name))
                g_mime_param_set_charset(param, "UTF-8");
    }
    return part;
}

std::string writeEntity(GMimeObject* object) {
    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    g_mime_format_options_set_param_encoding_method(options, GMIME_PARAM_ENCODING_METHOD_RFC2231);
    GRef<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, options, stream.p);
    g_mime_format_options_free(options);
    // The byte array still belongs to the stream, so it is copied into the result before stream is
    // released on return.
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.p));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

bool isFileListCut(char c) {
    return c == ';' || c == ',' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// body always holds the one reference to the outermost object so far. Each wrapping step adds it
// to a new multipart, which takes its own reference, drops the local one and makes the multipart
// the new body. Text, HTML and one PDF end as mixed(alternative(plain, html), pdf).
std::string buildMimeEntity(const MessageContent& content) {
    initGMime();
    GMimeObject* body = GMIME_OBJECT(newTextPart("plain", content.text));
    if (!content.html.empty()) {
        GMimeMultipart* alternative = g_mime_multipart_new_with_subtype("alternative");
        // The plain text goes in first: in multipart/alternative the later part is the preferred
        // one, so readers that can show HTML pick it.
        g_mime_multipart_add(alternative, body);
        g_object_unref(body);
        GMimePart* html = newTextPart("html", content.html);
        g_mime_multipart_add(alternative, GMIME_OBJECT(html));
        g_object_unref(html);
        body = GMIME_OBJECT(alternative);
    }
    if (!content.attachments.empty()) {
        GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
        g_mime_multipart_add(mixed, body);
        g_object_unref(body);
        for (const Attachment& attachment : content.attachments) {
            GMimePart* part = newAttachmentPart(attachment);
            g_mime_multipart_add(mixed, GMIME_OBJECT(part));
            g_object_unref(part);
        }
        body = GMIME_OBJECT(mixed);
    }
    GRef<GMimeObject> entity(body);
    return writeEntity(entity.p);
}

namespace {

// "list.pdf" with base folder "/data" gives "/data/list.pdf". An absolute path ignores baseFolder,
// and with an empty baseFolder a relative path is resolved against the process's current
// directory.
QFileInfo attachmentFile(const std::string& path, const std::string& baseFolder) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    QFileInfo info(name);
    if (info.isRelative() && !baseFolder.empty())
        info = QFileInfo(QFile::decodeName(QByteArray::fromStdString(baseFolder)) + "/" + name);
    return info;
}

// Names the path as the caller gave it, not the one joined with the base folder.
std::string cannotRead(const std::string& path, const QFile& file) {
    return formatString(LoadString(IDS_ATTACHMENT_UNREADABLE).c_str(), path.c_str(),
                        file.errorString().toStdString().c_str());
}

} // namespace

Status checkAttachment(const std::string& path, const std::string& baseFolder) {
    // Resolves the path through the same helper as loadAttachment, so both look at the same file.
    QFile file(attachmentFile(path, baseFolder).filePath());
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(cannotRead(path, file));
    return Status::success();
}

Result<Attachment> loadAttachment(const std::string& path, const std::string& baseFolder) {
    const QFileInfo info = attachmentFile(path, baseFolder);
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return Result<Attachment>::failure(cannotRead(path, file));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got even when reading breaks off, so only the error state tells
    // a partial file from a complete one.
    if (file.error() != QFileDevice::NoError)
        return Result<Attachment>::failure(cannotRead(path, file));
    Attachment attachment;
    attachment.fileName = QFile::encodeName(info.fileName()).toStdString();
    // The type is judged by the name and the content together.
    attachment.contentType =
        QMimeDatabase().mimeTypeForFileNameAndData(info.fileName(), bytes).name().toStdString();
    attachment.bytes = bytes.toStdString();
    return attachment;
}

std::vector<std::string> splitFileList(std::string_view value) {
    std::vector<std::string> files;
    std::size_t pos = 0;
    // The bound includes size() so that the last piece is handled like the others; substr at
    // size() is valid and gives an empty piece. For "a.pdf; b.pdf" the cuts end at 5 and 12, and
    // pos becomes 13, past the size of 12, which ends the loop.
    while (pos <= value.size()) {
        std::size_t end = pos;
        while (end < value.size() && !isFileListCut(value[end]))
            ++end;
        std::string_view one = value.substr(pos, end - pos);
        while (!one.empty() && one.front() == ' ')
            one.remove_prefix(1);
        while (!one.empty() && one.back() == ' ')
            one.remove_suffix(1);
        if (!one.empty())
            files.emplace_back(one);
        pos = end + 1;
    }
    return files;
}

std::vector<std::string> parseAddressList(std::string_view text) {
    initGMime();
    std::vector<std::string> out;
    // The parser wants a NUL-terminated string, which a string_view does not promise.
    const std::string copy(text);
    GRef<InternetAddressList> list(internet_address_list_parse(nullptr, copy.c_str()));
    if (!list.p)
        return out;
    const int count = internet_address_list_length(list.p);
    for (int i = 0; i < count; ++i) {
        // The list keeps ownership of the address, so it is not unreferenced here, and its text is
        // copied into out while the list lives.
        InternetAddress* address = internet_address_list_get_address(list.p, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            out.emplace_back(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
        } else if (INTERNET_ADDRESS_IS_GROUP(address)) {
            // A group contributes the mailboxes inside it, in order, and its own name is dropped;
            // a member that is not a mailbox is skipped.
            InternetAddressList* members =
                internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address));
            for (int j = 0; j < internet_address_list_length(members); ++j) {
                InternetAddress* member = internet_address_list_get_address(members, j);
                if (INTERNET_ADDRESS_IS_MAILBOX(member))
                    out.emplace_back(
                        internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(member)));
            }
        }
    }
    return out;
}
