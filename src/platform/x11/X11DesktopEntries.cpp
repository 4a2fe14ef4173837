#include "platform/x11/X11DesktopEntries.h"

#include "platform/AppPaths.h"
#include "platform/DesktopEntry.h"
#include "platform/FolderNames.h"
#include "platform/SettingsFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <sys/stat.h>

namespace {

constexpr qint64 entryLimit = 256 * 1024;
constexpr int entryCountLimit = 5000;
// The kept listing: a few hundred bytes an entry.
constexpr qint64 listingLimit = 8 * 1024 * 1024;
constexpr quint32 listingMagic = 0x54584445; // "TXDE"
constexpr quint32 listingVersion = 1;

std::atomic<int> g_filesRead{0};

// What tells a file that was read before from one that changed since: the same inode of the same
// device, with the same size and modification time to the nanosecond.
struct FileKey
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modified = 0; // ns
    bool operator==(const FileKey &) const = default;
};

std::optional<FileKey> keyOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileKey{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                   qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// One file as it was last read: its key, and its entry when it is one that may be listed.
struct Kept
{
    FileKey key;
    std::optional<X11DesktopEntries::Entry> entry;
};

QHash<QString, Kept> readListing(const QString &path)
{
    QHash<QString, Kept> kept;
    const SettingsFile::ReadResult read = SettingsFile::readBounded(path, listingLimit);
    if (read.state != SettingsFile::State::read)
        return kept;
    QDataStream in(read.bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 version = 0;
    qint32 count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != listingMagic || version != listingVersion || count < 0 ||
        count > entryCountLimit * 4)
        return kept;
    for (qint32 i = 0; i < count; ++i) {
        QString file;
        Kept k;
        bool listed = false;
        X11DesktopEntries::Entry e;
        in >> file >> k.key.device >> k.key.inode >> k.key.size >> k.key.modified >> listed;
        if (listed)
            in >> e.id >> e.name >> e.icon >> e.executable >> e.wmClass;
        if (in.status() != QDataStream::Ok)
            return {}; // damaged: read everything again
        e.path = file;
        if (listed)
            k.entry = e;
        kept.insert(file, k);
    }
    return kept;
}

QByteArray listingBytes(const QList<std::pair<QString, Kept>> &files)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << listingMagic << listingVersion << qint32(files.size());
    for (const auto &[file, k] : files) {
        out << file << k.key.device << k.key.inode << k.key.size << k.key.modified << k.entry.has_value();
        if (k.entry)
            out << k.entry->id << k.entry->name << k.entry->icon << k.entry->executable << k.entry->wmClass;
    }
    return bytes;
}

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

X11DesktopEntries::X11DesktopEntries(QStringList folders, QString listing)
    : m_folders(folders.isEmpty() ? XdgDirs::current().applicationFolders() : std::move(folders)),
      m_listing(listing.isEmpty() ? AppPaths::cacheDir() + QStringLiteral("/x11-desktop-entries") : std::move(listing))
{
}

int X11DesktopEntries::filesRead()
{
    return g_filesRead.load();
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

void X11DesktopEntries::add(const Entry &entry) const
{
    const int index = int(m_entries.size());
    m_entries.push_back(entry);
    m_byId.insert(entry.id.toLower(), index);
    m_byPath.insert(entry.path, index);
    if (!entry.wmClass.isEmpty())
        m_byClass.insert(entry.wmClass.toLower(), index);
    if (!entry.executable.isEmpty() && !m_byExecutable.contains(entry.executable))
        m_byExecutable.insert(entry.executable, index);
}

// Naming a window's application takes the entries' classes and programs, which only their text
// holds. What each file held is kept between runs, by the file's identity: the folders are listed
// and each file looked at, and only a file that is new or changed since is opened and read.
void X11DesktopEntries::load() const
{
    if (m_loaded)
        return;
    m_loaded = true;
    const bool keeping = m_listing != QLatin1String("-");
    const QHash<QString, Kept> before = keeping ? readListing(m_listing) : QHash<QString, Kept>();
    QList<std::pair<QString, Kept>> now;
    bool changed = false;
    for (const QString &folder : m_folders) {
        if (int(m_entries.size()) >= entryCountLimit)
            break;
        FolderNames::forEachFile(
            folder, QLatin1StringView(".desktop"), QDir::Files, [&](const QString &path) {
                // Ids of entries in subfolders join the folders with "-".
                QString id = QDir(folder).relativeFilePath(path);
                id.chop(int(qstrlen(".desktop")));
                id.replace(QLatin1Char('/'), QLatin1Char('-'));
                if (m_byId.contains(id.toLower()))
                    return true;
                const std::optional<FileKey> key = keyOf(path);
                if (!key)
                    return true;
                Kept kept{*key, std::nullopt};
                const auto known = before.constFind(path);
                if (known != before.constEnd() && known->key == *key &&
                    (!known->entry || known->entry->id == id)) {
                    kept.entry = known->entry;
                } else {
                    changed = true;
                    ++g_filesRead;
                    const SettingsFile::ReadResult read =
                        SettingsFile::readBounded(path, entryLimit, SettingsFile::Links::follow);
                    if (read.state == SettingsFile::State::read)
                        kept.entry = parse(read.bytes, id, path);
                }
                now.append({path, kept});
                if (!kept.entry)
                    return true;
                add(*kept.entry);
                return int(m_entries.size()) < entryCountLimit;
            });
    }
    if (!keeping || (!changed && now.size() == before.size()))
        return;
    // Worth nothing after a crash: an unreadable listing is read anew from the entries.
    FileSystem::makePath(QFileInfo(m_listing).absolutePath(), 0700);
    FileSystem::atomicWriteUnsynced(m_listing, listingBytes(now), 0600);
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
