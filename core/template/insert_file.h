#pragma once
// A file named by a template's file insert: opened to see whether it can be used, read only when
// its contents are really inserted.
#include <string>
#include <string_view>

class CInsertFile {
public:
    CInsertFile() = default;
    ~CInsertFile();
    CInsertFile(const CInsertFile&) = delete;
    CInsertFile& operator=(const CInsertFile&) = delete;

    // Opens the file for reading; false when it cannot be opened. Only regular files are taken: a
    // directory is not a file's contents, and a pipe or device could block the merge or never end.
    bool Open(std::string_view path);
    // Appends the contents, as raw bytes, up to the first NUL byte (or the end), then closes it.
    void AppendTo(std::string& out);
    void Close();

private:
    int m_fd = -1;
};
