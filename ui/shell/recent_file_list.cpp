/*
 * Keeps a bounded list of paths in memory, newest first, and mirrors it to numbered profile
 * entries. Reading replaces the memory copy; adding or removing changes that copy and then writes
 * the differences back.
 */
#include "ui/shell/recent_file_list.h"

#include "core/platform/profile.h"
#include "core/platform/qt_text.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Names longer than this show as the first folder, "...", and the file name.
constexpr int kMaxDisplayLength = 30;

std::string entryName(int i) {
    return "File" + std::to_string(i + 1);
}

// "/home/user/documents/offers.mail" has 32 characters and becomes "/home/.../offers.mail". When
// that form is still too long, the bare file name is used, whatever its length.
QString abbreviate(const QString& path) {
    if (path.size() <= kMaxDisplayLength)
        return path;
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() >= 2) {
        const QString shortened =
            (path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString()) + parts.first() +
            QStringLiteral("/.../") + name;
        if (shortened.size() <= kMaxDisplayLength)
            return shortened;
    }
    return name;
}

} // namespace

CRecentFileList::CRecentFileList(std::string section, int size)
    : m_section(std::move(section)), m_size(size) {}

// Empty and repeated entries are skipped, so gaps close up: File1 and File3 filled with File2
// empty give a list of two.
void CRecentFileList::readList() {
    m_names.clear();
    for (int i = 0; i < m_size; ++i) {
        const QString name = qtFromCore(GetProfileString(m_section, entryName(i), std::string()));
        if (!name.isEmpty() && !m_names.contains(name))
            m_names.append(name);
    }
}

void CRecentFileList::writeList() const {
    // Only what changed: a profile that never had a recent file gets no empty entries.
    for (int i = 0; i < m_size; ++i) {
        // Past the end of the list value() yields an empty string, which blanks entries left over
        // from a longer list.
        const std::string name = coreFromQt(m_names.value(i));
        if (GetProfileString(m_section, entryName(i), std::string()) != name)
            keepProfileString(m_section, entryName(i), name);
    }
}

void CRecentFileList::Add(const QString& path) {
    if (path.isEmpty())
        return;
    // The absolute form makes a relative and a full spelling of one file match, so the old entry
    // is removed before the new one goes on top.
    const QString full = QFileInfo(path).absoluteFilePath();
    m_names.removeAll(full);
    m_names.prepend(full);
    while (m_names.size() > m_size)
        m_names.removeLast();
    writeList();
}

void CRecentFileList::Remove(int index) {
    if (index < 0 || index >= count())
        return;
    m_names.removeAt(index);
    writeList();
}

QString CRecentFileList::menuText(int index, const QString& currentDir) const {
    const QString path = m_names.value(index);
    const QFileInfo info(path);
    QString shown = QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(currentDir)
                        ? info.fileName()
                        : abbreviate(path);
    // Doubling comes after shortening, so the extra characters don't count towards the length
    // limit: "a&b.mail" as first entry gives "&1 a&&b.mail".
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The name is filled in last, so a "%1" inside it stays as it is.
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}
