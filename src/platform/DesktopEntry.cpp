#include "platform/DesktopEntry.h"

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/FolderNames.h"
#include "platform/LookupMemo.h"
#include "platform/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <atomic>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kDeFileLimit = 256 * 1024;

QStringList deEnvList(const char *name, const QStringList &fallback)
{
    QStringList folders;
    for (const QString &folder : qEnvironmentVariable(name).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (folder.startsWith(QLatin1Char('/')))
            folders.append(folder);
    return folders.isEmpty() ? fallback : folders;
}

// The escapes of string values: \s \n \t \r \\ (others are kept as written).
QString deUnescape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': out.append(QLatin1Char(' ')); break;
        case 'n': out.append(QLatin1Char('\n')); break;
        case 't': out.append(QLatin1Char('\t')); break;
        case 'r': out.append(QLatin1Char('\r')); break;
        case '\\': out.append(QLatin1Char('\\')); break;
        default:
            out.append(QLatin1Char('\\'));
            out.append(next);
        }
    }
    return out;
}

// A list value: items end at ";" (an escaped "\;" is part of the item).
QStringList deList(const QString &value)
{
    QStringList items;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size() && value.at(i + 1) == QLatin1Char(';')) {
            current.append(QLatin1Char(';'));
            ++i;
        } else if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                items.append(deUnescape(current.trimmed()));
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.trimmed().isEmpty())
        items.append(deUnescape(current.trimmed()));
    return items;
}

// A translation into a language the entry is never read in ("Name[de]=…"): entries carry dozens
// each and a list reads every entry, so such a line is passed over before it is decoded.
bool deOtherLocale(QByteArrayView line)
{
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0)
        return false;
    const QByteArrayView key = line.first(eq).trimmed();
    const qsizetype open = key.indexOf('[');
    if (open <= 0 || !key.endsWith(']'))
        return false; // no translation, or a group's header
    const QByteArrayView locale = key.sliced(open + 1, key.size() - open - 2);
    return locale != "tr_TR" && locale != "tr";
}

// The keys of one group of an ini-style file ("[Group]" then "Key=Value" lines).
QHash<QString, QString> deGroup(const QByteArray &text, const QString &wanted)
{
    QHash<QString, QString> keys;
    bool inGroup = false;
    bool seen = false;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView rawLine = QByteArrayView(text).sliced(start, end - start);
        start = end + 1;
        if (deOtherLocale(rawLine))
            continue;
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            if (inGroup)
                break; // only the first group of that name counts
            inGroup = line.mid(1, line.size() - 2) == wanted;
            seen = seen || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!keys.contains(key))
            keys.insert(key, line.mid(eq + 1).trimmed());
    }
    if (seen && keys.isEmpty())
        keys.insert(QString(), QString()); // a group without keys still exists
    return keys;
}

QString deLocalised(const QHash<QString, QString> &group, const QString &key)
{
    for (const QString &locale : {QStringLiteral("tr_TR"), QStringLiteral("tr")}) {
        const QString value = group.value(key + QLatin1Char('[') + locale + QLatin1Char(']'));
        if (!value.isEmpty())
            return deUnescape(value);
    }
    return deUnescape(group.value(key));
}

bool deTrue(const QString &value)
{
    return value == QLatin1String("true") || value == QLatin1String("1");
}

bool deExecutable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

} // namespace

namespace {

struct DeRunMemo
{
    int depth = 0;
    quint64 run = 0;
    QHash<QString, QString> executables; // PATH + name -> the program found, "" for none
    QHash<QString, bool> folders;        // an application folder -> whether it is there
};

thread_local DeRunMemo t_runMemo;
std::atomic<quint64> g_lastRun{0};

// Whether an application folder is there, asked once per run.
bool deFolderThere(const QString &folder)
{
    if (t_runMemo.depth == 0)
        return true; // asked of every candidate path as before
    auto it = t_runMemo.folders.constFind(folder);
    if (it == t_runMemo.folders.cend())
        it = t_runMemo.folders.insert(folder, QFileInfo(folder).isDir());
    return it.value();
}

} // namespace

namespace LookupMemo {

Scope::Scope()
{
    if (t_runMemo.depth++ == 0)
        t_runMemo.run = ++g_lastRun;
}

Scope::~Scope()
{
    if (--t_runMemo.depth == 0) {
        t_runMemo.run = 0;
        t_runMemo.executables.clear();
        t_runMemo.folders.clear();
    }
}

quint64 run()
{
    return t_runMemo.run;
}

} // namespace LookupMemo

static QString deFindExecutable(const QString &name);

QString findExecutable(const QString &name)
{
    if (t_runMemo.depth == 0)
        return deFindExecutable(name);
    const QString key = qEnvironmentVariable("PATH") + QLatin1Char('\0') + name;
    auto it = t_runMemo.executables.constFind(key);
    if (it == t_runMemo.executables.cend())
        it = t_runMemo.executables.insert(key, deFindExecutable(name));
    return it.value();
}

static QString deFindExecutable(const QString &name)
{
    if (name.isEmpty())
        return {};
    if (name.startsWith(QLatin1Char('/')))
        return deExecutable(name) ? name : QString();
    if (name.contains(QLatin1Char('/')))
        return {}; // a relative path would depend on our working folder
    const QStringList path =
        qEnvironmentVariable("PATH", QStringLiteral("/usr/local/bin:/usr/bin:/bin")).split(QLatin1Char(':'));
    for (const QString &folder : path) {
        if (folder.isEmpty() || !folder.startsWith(QLatin1Char('/')))
            continue;
        const QString candidate = folder + QLatin1Char('/') + name;
        if (deExecutable(candidate))
            return candidate;
    }
    return {};
}

XdgDirs XdgDirs::fromEnvironment()
{
    const QString home = FileSystem::homeFolder();
    XdgDirs dirs;
    dirs.dataHome = AppPaths::dataHome(home);
    dirs.dataDirs = deEnvList("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    // Flatpak's applications are seen through its export folders, which its login script adds
    // to XDG_DATA_DIRS; a session started without that script (a bare X session) lacks them. They
    // go last: there the desktop's own defaults never saw them.
    QStringList listed;
    for (const QString &dir : std::as_const(dirs.dataDirs))
        listed.append(QDir::cleanPath(dir));
    const QString userExports = dirs.dataHome + QStringLiteral("/flatpak/exports/share");
    for (const QString &exports :
         {userExports, FileSystem::systemPath(QStringLiteral("/var/lib/flatpak/exports/share"))}) {
        const QString clean = QDir::cleanPath(exports);
        // Asked once per run of lookups (a registration reads the folders hundreds of times).
        const bool there = LookupMemo::run() ? deFolderThere(clean) : QFileInfo(clean).isDir();
        if (!listed.contains(clean) && there) {
            dirs.dataDirs.append(clean);
            listed.append(clean);
        }
    }
    dirs.configHome = AppPaths::configHome(home);
    dirs.configDirs = deEnvList("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
    for (const QString &name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs.desktops.append(name.toLower());
    return dirs;
}

namespace {
QMutex g_xdgMutex;
std::optional<XdgDirs> g_xdgOverride;
} // namespace

XdgDirs XdgDirs::current()
{
    {
        QMutexLocker lock(&g_xdgMutex);
        if (g_xdgOverride)
            return *g_xdgOverride;
    }
    return fromEnvironment();
}

void XdgDirs::setOverride(const std::optional<XdgDirs> &dirs)
{
    QMutexLocker lock(&g_xdgMutex);
    g_xdgOverride = dirs;
}

QStringList XdgDirs::applicationFolders() const
{
    QStringList folders{dataHome + QStringLiteral("/applications")};
    for (const QString &dir : dataDirs)
        folders.append(dir + QStringLiteral("/applications"));
    folders.removeDuplicates();
    return folders;
}

namespace {

// Which file a path held and how it stood: an edited or replaced file has another stamp.
struct DeStamp
{
    FileSystem::Stamp file;
    qint64 modified = 0; // ns
    bool operator==(const DeStamp &) const = default;
};

qint64 deNs(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

qint64 deNow()
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return deNs(now);
}

// A file system keeps times in ticks of its own clock: a file written again within the tick it
// was read in may keep its stamp. Until its change time is this far behind the read, the bytes
// are kept and compared.
constexpr qint64 kDeSettledNs = 2000000000;

struct DeParsed
{
    DeStamp stamp;
    std::optional<DesktopEntry> entry; // nullopt: no "[Desktop Entry]" group
    QByteArray unsettledBytes;         // while the stamp alone cannot be trusted
    bool settled = false;
};

// Every start of a list (the installed programs, "open with", the context menu's detection)
// reads the application folders again: each file is parsed once per version of it.
QMutex g_deParsedMutex;
QHash<QString, DeParsed> g_deParsed;
std::atomic<quint64> g_deFilesParsed{0};

void deForget(const QString &path)
{
    QMutexLocker lock(&g_deParsedMutex);
    g_deParsed.remove(path);
}

std::optional<DesktopEntry> deWithId(std::optional<DesktopEntry> entry, const QString &id)
{
    if (entry)
        entry->id = id;
    return entry;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::load(const QString &path, const QString &id)
{
    const QString entryId = id.isEmpty() ? QFileInfo(path).fileName() : id;
    struct stat st = {};
    // Followed like the read below follows a link.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        deForget(path);
        const SettingsFile::ReadResult read =
            SettingsFile::readBounded(path, kDeFileLimit, SettingsFile::Links::follow);
        return read.state == SettingsFile::State::read ? parse(read.bytes, path, entryId) : std::nullopt;
    }
    const DeStamp stamp{FileSystem::Stamp::of(st), deNs(st.st_mtim)};
    const qint64 readAt = deNow();
    QByteArray unsettled;
    bool known = false;
    {
        QMutexLocker lock(&g_deParsedMutex);
        const auto it = g_deParsed.constFind(path);
        if (it != g_deParsed.cend() && it->stamp == stamp) {
            if (it->settled)
                return deWithId(it->entry, entryId);
            unsettled = it->unsettledBytes;
            known = true;
        }
    }
    const SettingsFile::ReadResult read = SettingsFile::readBounded(path, kDeFileLimit, SettingsFile::Links::follow);
    if (read.state != SettingsFile::State::read) {
        deForget(path);
        return std::nullopt;
    }
    // Changed between the look and the read: parsed, not kept.
    if (!(read.stamp == stamp.file))
        return parse(read.bytes, path, entryId);
    const bool settled = stamp.file.changed < readAt - kDeSettledNs;
    QMutexLocker lock(&g_deParsedMutex);
    if (known && read.bytes == unsettled) {
        const auto it = g_deParsed.find(path);
        if (it != g_deParsed.end() && it->stamp == stamp) {
            if (settled) {
                it->settled = true;
                it->unsettledBytes.clear();
            }
            return deWithId(it->entry, entryId);
        }
    }
    lock.unlock();
    std::optional<DesktopEntry> entry = parse(read.bytes, path, entryId);
    ++g_deFilesParsed;
    lock.relock();
    g_deParsed.insert(path, DeParsed{stamp, entry, settled ? QByteArray() : read.bytes, settled});
    return entry;
}

quint64 DesktopEntry::filesParsed()
{
    return g_deFilesParsed.load();
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray &text, const QString &path, const QString &id)
{
    const QHash<QString, QString> group = deGroup(text, QStringLiteral("Desktop Entry"));
    if (group.isEmpty())
        return std::nullopt;
    return fromGroup(group, path, id);
}

std::optional<DesktopEntry> DesktopEntry::fromGroup(const QHash<QString, QString> &group, const QString &path,
                                                    const QString &id)
{
    DesktopEntry e;
    e.id = id;
    e.path = path;
    e.type = group.value(QStringLiteral("Type"));
    e.name = deLocalised(group, QStringLiteral("Name"));
    e.genericName = deLocalised(group, QStringLiteral("GenericName"));
    e.comment = deLocalised(group, QStringLiteral("Comment"));
    e.icon = deLocalised(group, QStringLiteral("Icon"));
    e.exec = deUnescape(group.value(QStringLiteral("Exec")));
    e.tryExec = deUnescape(group.value(QStringLiteral("TryExec")));
    e.workingDirectory = deUnescape(group.value(QStringLiteral("Path")));
    e.startupWMClass = deUnescape(group.value(QStringLiteral("StartupWMClass")));
    e.mimeTypes = deList(group.value(QStringLiteral("MimeType")));
    e.categories = deList(group.value(QStringLiteral("Categories")));
    e.onlyShowIn = deList(group.value(QStringLiteral("OnlyShowIn")));
    e.notShowIn = deList(group.value(QStringLiteral("NotShowIn")));
    e.terminal = deTrue(group.value(QStringLiteral("Terminal")));
    e.noDisplay = deTrue(group.value(QStringLiteral("NoDisplay")));
    e.hidden = deTrue(group.value(QStringLiteral("Hidden")));
    e.autostartDisabled = group.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false");
    return e;
}

std::optional<DesktopEntry> DesktopEntry::find(const QString &id, const XdgDirs &dirs)
{
    if (!id.endsWith(QLatin1String(".desktop")) || id.contains(QLatin1Char('/')) || id.startsWith(QLatin1Char('.')))
        return std::nullopt;
    for (const QString &folder : dirs.applicationFolders()) {
        if (!deFolderThere(folder))
            continue;
        // "a-b-c.desktop" may be "a-b-c.desktop", "a/b-c.desktop", "a-b/c.desktop" or "a/b/c.desktop".
        const QStringList parts = id.split(QLatin1Char('-'));
        const qsizetype gaps = parts.size() - 1;
        if (gaps > 8) { // more dashes than any real nesting: only the flat name
            const QString flat = folder + QLatin1Char('/') + id;
            if (QFileInfo(flat).isFile())
                return load(flat, id);
            continue;
        }
        for (quint32 mask = 0; mask < (1u << gaps); ++mask) {
            QString relative = parts.first();
            for (qsizetype i = 1; i < parts.size(); ++i)
                relative += ((mask >> (i - 1)) & 1u ? QLatin1Char('/') : QLatin1Char('-')) + parts.at(i);
            const QString candidate = folder + QLatin1Char('/') + relative;
            if (QFileInfo(candidate).isFile())
                return load(candidate, id);
        }
    }
    return std::nullopt;
}

QString DesktopEntry::idForPath(const QString &path, const XdgDirs &dirs)
{
    const QString clean = QDir::cleanPath(path);
    for (const QString &folder : dirs.applicationFolders()) {
        const QString prefix = QDir::cleanPath(folder) + QLatin1Char('/');
        if (clean.startsWith(prefix))
            return clean.mid(prefix.size()).replace(QLatin1Char('/'), QLatin1Char('-'));
    }
    return {};
}

QList<DesktopEntry> DesktopEntry::all(const XdgDirs &dirs)
{
    QMap<QString, DesktopEntry> found;
    for (const QString &folder : dirs.applicationFolders()) {
        if (!deFolderThere(folder))
            continue;
        FolderNames::forEachFile(
            folder, QLatin1StringView(".desktop"), QDir::Files | QDir::Readable, [&](const QString &path) {
                const QString id = path.mid(folder.size() + 1).replace(QLatin1Char('/'), QLatin1Char('-'));
                if (!found.contains(id))
                    if (std::optional<DesktopEntry> entry = load(path, id))
                        found.insert(id, std::move(*entry));
                return true;
            });
    }
    return found.values();
}

QString DesktopEntry::program() const
{
    const std::optional<QStringList> argv = splitExec(exec);
    if (!argv || argv->isEmpty())
        return {};
    return findExecutable(argv->first());
}

bool DesktopEntry::takesFiles() const
{
    const std::optional<QList<Token>> tokens = tokenizeExec(exec);
    if (!tokens)
        return false;
    static const QRegularExpression code(QStringLiteral("%[fFuU]"));
    for (const Token &token : *tokens) {
        if (token.quoted)
            continue;
        // "%%f" is a literal "%f", not a field code.
        const QString text = QString(token.text).replace(QLatin1String("%%"), QString());
        if (code.match(text).hasMatch())
            return true;
    }
    return false;
}

bool DesktopEntry::showsIn(const QStringList &desktops) const
{
    auto named = [&desktops](const QStringList &list) {
        for (const QString &name : list)
            if (desktops.contains(name.toLower()))
                return true;
        return false;
    };
    if (!onlyShowIn.isEmpty() && !named(onlyShowIn))
        return false;
    return !named(notShowIn);
}

bool DesktopEntry::isUsable(const ProgramLookup &find) const
{
    if (type != QLatin1String("Application") || hidden)
        return false;
    const ProgramLookup lookUp = find ? find : ProgramLookup(findExecutable);
    if (!tryExec.isEmpty() && lookUp(tryExec).isEmpty())
        return false;
    const std::optional<QStringList> argv = splitExec(exec);
    return argv && !argv->isEmpty() && !lookUp(argv->first()).isEmpty();
}

bool DesktopEntry::shownInMenu(const QStringList &desktops, const ProgramLookup &find) const
{
    return !noDisplay && showsIn(desktops) && isUsable(find);
}

std::optional<QList<DesktopEntry::Token>> DesktopEntry::tokenizeExec(const QString &exec)
{
    QList<Token> tokens;
    Token current;
    bool inToken = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size() &&
                       QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                current.text.append(exec.at(++i));
            } else {
                current.text.append(c);
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inToken)
                tokens.append(current);
            current = Token();
            inToken = false;
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            inToken = true;
            current.quoted = true;
        } else {
            current.text.append(c);
            inToken = true;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (inToken)
        tokens.append(current);
    if (tokens.isEmpty())
        return std::nullopt;
    return tokens;
}

std::optional<QStringList> DesktopEntry::splitExec(const QString &exec)
{
    const std::optional<QList<Token>> tokens = tokenizeExec(exec);
    if (!tokens)
        return std::nullopt;
    QStringList words;
    for (const Token &t : *tokens)
        words.append(t.text);
    return words;
}

std::optional<QList<QStringList>> DesktopEntry::commandLines(const QStringList &files) const
{
    const std::optional<QList<Token>> tokens = tokenizeExec(exec);
    if (!tokens)
        return std::nullopt;
    bool takesList = false;
    bool takesOne = false;
    for (const Token &t : *tokens) {
        if (t.quoted)
            continue;
        if (t.text == QLatin1String("%F") || t.text == QLatin1String("%U"))
            takesList = true;
        else if (t.text.contains(QLatin1String("%f")) || t.text.contains(QLatin1String("%u")))
            takesOne = true;
    }
    // One start per file when the line takes a single file; otherwise one start for all.
    QList<QStringList> groups;
    if (takesOne && !takesList && files.size() > 1)
        for (const QString &f : files)
            groups.append({f});
    else
        groups.append(files);

    QList<QStringList> lines;
    for (const QStringList &group : std::as_const(groups)) {
        QStringList argv;
        for (const Token &t : *tokens) {
            if (t.quoted) {
                argv.append(t.text);
                continue;
            }
            if (t.text == QLatin1String("%F") || t.text == QLatin1String("%U")) {
                argv += group;
                continue;
            }
            if (t.text == QLatin1String("%i")) {
                if (!icon.isEmpty())
                    argv << QStringLiteral("--icon") << icon;
                continue;
            }
            QString word;
            bool dropped = false;
            for (qsizetype i = 0; i < t.text.size(); ++i) {
                const QChar c = t.text.at(i);
                if (c != QLatin1Char('%') || i + 1 == t.text.size()) {
                    word.append(c);
                    continue;
                }
                const QChar code = t.text.at(++i);
                switch (code.unicode()) {
                case '%': word.append(QLatin1Char('%')); break;
                case 'f':
                case 'u':
                    if (group.isEmpty())
                        dropped = t.text.size() == 2; // a lone %f with no file leaves no argument
                    else
                        word.append(group.first());
                    break;
                case 'c': word.append(name); break;
                case 'k': word.append(path); break;
                default: break; // deprecated (%d %D %n %N %v %m) and unknown codes expand to nothing
                }
            }
            if (!dropped && !(word.isEmpty() && t.text.startsWith(QLatin1Char('%'))))
                argv.append(word);
        }
        if (argv.isEmpty())
            return std::nullopt;
        lines.append(argv);
    }
    return lines;
}
