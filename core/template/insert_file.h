#pragma once
// A file named by a template's file insert: opened to see whether it can be used, read only when
// its contents are really inserted. A relative name is taken from the mailing's folder when one
// is given, so that a mailing inserts the same text whoever starts the program from wherever.
#include <string>
#include <string_view>

class InsertFile {
public:
    InsertFile() = default;
    ~InsertFile();
    InsertFile(const InsertFile&) = delete;
    InsertFile& operator=(const InsertFile&) = delete;

    // Opens the file for reading; false when it cannot be opened (error() says why). Only regular
    // files are taken: a directory is not a file's contents, and a pipe or device could block the
    // merge or never end. A relative path is taken from folder, when folder is not empty.
    bool open(std::string_view path, std::string_view folder = {});
    // Appends the contents, as raw bytes, up to the first NUL byte (or the end), then closes it.
    void appendTo(std::string& out);
    void close();

    // Why the last Open failed, for the user: "No such file or directory", "not a regular file".
    const std::string& error() const { return m_error; }

    // The name Open would open for path: path itself when it is absolute or folder is empty,
    // else folder/path.
    static std::string resolve(std::string_view path, std::string_view folder);

private:
    int m_fd = -1;
    std::string m_error;
};
