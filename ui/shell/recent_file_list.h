#pragma once
// The list of the most recently used mailing files, kept in the profile's "Recent File List"
// section as "File1", "File2", ... and shown in the File menu.
#include <QString>
#include <QStringList>

#include <string>

class CRecentFileList {
public:
    CRecentFileList(std::string section, int size);

    void readList();
    void writeList() const;

    // Puts a file at the top (moving it there when it is already listed) and writes the list.
    void Add(const QString& path);
    // Drops an entry (a file that could not be opened) and writes the list.
    void Remove(int index);

    int GetSize() const { return m_size; }
    int count() const { return static_cast<int>(m_names.size()); }
    QString operator[](int index) const { return m_names.value(index); }

    // The menu text of an entry: "&1 " and the name, shortened to fit, '&' shown as itself. A
    // file in currentDir shows its bare name.
    QString menuText(int index, const QString& currentDir) const;

private:
    std::string m_section;
    int m_size;
    QStringList m_names;
};
