#include "platform/x11/X11DesktopEntries.h"

#include "platform/DesktopEntry.h"
#include "platform/FolderNames.h"
#include "platform/SettingsFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr qint64 entryLimit = 256 * 1024;
constexpr int entryCountLimit = 5000;

// The file name of an Exec line's program; "env VAR=x program" starts the program after the
// assignments. Empty when the line does not parse.
QString programOf(const QString &exec)
{
    const auto words = DesktopEntry::splitExec(exec);
    if (!words)
        return {};
    qsizetype first = 0;
    if (words->first() == QLatin1String("env")) {
        first = 1;
        while (first < words->size() && words->at(first).contains(QLatin1Char('=')))
            ++first;
        if (first == words->size())
            return {};
    }
    return QFileInfo(words->at(first)).fileName();
}

} // namespace

X11DesktopEntries::X11DesktopEntries(QStringList folders)
    : m_folders(folders.isEmpty() ? XdgDirs::current().applicationFolders() : std::move(folders))
{
}

std::optional<X11DesktopEntries::Entry> X11DesktopEntries::parse(const QByteArray &bytes, const QString &id,
                                                                 const QString &path)
{
    const auto desktop = DesktopEntry::parse(bytes, path, id);
    if (!desktop || desktop->hidden || desktop->type != QLatin1String("Application") || desktop->name.isEmpty())
        return std::nullopt;
    Entry entry;
    entry.id = id;
    entry.path = path;
    entry.name = desktop->name;
    entry.icon = desktop->icon;
    entry.executable = programOf(desktop->exec);
    entry.wmClass = desktop->startupWMClass;
    return entry;
}

void X11DesktopEntries::load() const
{
    if (m_loaded)
        return;
    m_loaded = true;
    for (const QString &folder : m_folders) {
        if (int(m_entries.size()) >= entryCountLimit)
            return;
        FolderNames::forEachFile(
            folder, QLatin1StringView(".desktop"), QDir::Files, [&](const QString &path) {
                // Ids of entries in subfolders join the folders with "-".
                QString id = QDir(folder).relativeFilePath(path);
                id.chop(int(qstrlen(".desktop")));
                id.replace(QLatin1Char('/'), QLatin1Char('-'));
                if (m_byId.contains(id.toLower()))
                    return true;
                const SettingsFile::ReadResult read =
                    SettingsFile::readBounded(path, entryLimit, SettingsFile::Links::follow);
                if (read.state != SettingsFile::State::read)
                    return true;
                auto entry = parse(read.bytes, id, path);
                if (!entry)
                    return true;
                const int index = int(m_entries.size());
                m_entries.push_back(*entry);
                m_byId.insert(id.toLower(), index);
                m_byPath.insert(path, index);
                if (!entry->wmClass.isEmpty())
                    m_byClass.insert(entry->wmClass.toLower(), index);
                if (!entry->executable.isEmpty() && !m_byExecutable.contains(entry->executable))
                    m_byExecutable.insert(entry->executable, index);
                return int(m_entries.size()) < entryCountLimit;
            });
    }
}

const X11DesktopEntries::Entry *X11DesktopEntries::match(const QString &className, const QString &instanceName,
                                                         const QString &executable) const
{
    load();
    for (const QString &key : {className, instanceName}) {
        if (key.isEmpty())
            continue;
        if (const auto it = m_byClass.constFind(key.toLower()); it != m_byClass.constEnd())
            return &m_entries[size_t(*it)];
    }
    for (const QString &key : {className, instanceName}) {
        if (key.isEmpty())
            continue;
        if (const auto it = m_byId.constFind(key.toLower()); it != m_byId.constEnd())
            return &m_entries[size_t(*it)];
    }
    if (!executable.isEmpty()) {
        if (const auto it = m_byExecutable.constFind(executable); it != m_byExecutable.constEnd())
            return &m_entries[size_t(*it)];
    }
    return nullptr;
}

const X11DesktopEntries::Entry *X11DesktopEntries::byId(const QString &id) const
{
    load();
    const auto it = m_byId.constFind(id.toLower());
    return it == m_byId.constEnd() ? nullptr : &m_entries[size_t(*it)];
}

const X11DesktopEntries::Entry *X11DesktopEntries::byPath(const QString &path) const
{
    load();
    const auto it = m_byPath.constFind(path);
    return it == m_byPath.constEnd() ? nullptr : &m_entries[size_t(*it)];
}
