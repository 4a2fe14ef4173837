#include "platform/Autostart.h"

#include "platform/FileSystem.h"
#include "platform/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace {

// Desktop files are small; DesktopEntry reads them with the same cap.
constexpr qint64 kAutostartFileLimit = 256 * 1024;

QStringList autostartNames(const QString &folder)
{
    QStringList names;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                                      QDir::NoSort))
        if (name.endsWith(QLatin1String(".desktop")) && !name.startsWith(u'.'))
            names << name;
    return names;
}

QString inFolder(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? QString(folder + name) : QString(folder + u'/' + name);
}

std::optional<QString> firstIn(const QStringList &folders, const QString &name)
{
    for (const QString &folder : folders) {
        const QString path = inFolder(folder, name);
        if (FileSystem::exists(path))
            return path;
    }
    return std::nullopt;
}

// Nothing but the group line, blank lines and comments: a copy that says nothing.
bool saysNothing(const QByteArray &text)
{
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith('#') && trimmed != "[Desktop Entry]")
            return false;
    }
    return true;
}

const QByteArray kHiddenCopy = "[Desktop Entry]\nHidden=true\n";

// Where the user's own entry waits while a copy that only hides it stands in its place. Not a
// ".desktop" name, so the session does not read it.
QString keptPath(const QString &userFile)
{
    return userFile + QStringLiteral(".kapali");
}

std::optional<QString> renameBack(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return from + QStringLiteral(": ") + FileSystem::errorText(errno);
    return std::nullopt;
}

bool isKeyLine(const QByteArray &line, const QByteArray &key)
{
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith(key))
        return false;
    return trimmed.mid(key.size()).trimmed().startsWith('=');
}

} // namespace

namespace Autostart {

Folders Folders::of(const XdgDirs &dirs)
{
    Folders folders;
    folders.user << dirs.configHome + QStringLiteral("/autostart");
    for (const QString &dir : dirs.configDirs)
        folders.system << dir + QStringLiteral("/autostart");
    return folders;
}

std::optional<Entry> find(const QString &name, const Folders &folders)
{
    Entry found;
    found.name = name;
    found.systemPath = firstIn(folders.system, name);
    if (const auto user = firstIn(folders.user, name)) {
        found.path = *user;
        found.userFile = true;
    } else if (found.systemPath) {
        found.path = *found.systemPath;
    } else {
        return std::nullopt;
    }
    const SettingsFile::ReadResult read =
        SettingsFile::readBounded(found.path, kAutostartFileLimit, SettingsFile::Links::follow);
    if (read.state == SettingsFile::State::read) {
        found.entry = DesktopEntry::parse(read.bytes, found.path, name);
    } else {
        found.tooLarge = read.problem == SettingsFile::Problem::tooLarge;
        found.problem = SettingsFile::problemText(read);
    }
    return found;
}

QList<Entry> entries(const Folders &folders)
{
    QStringList names;
    for (const QString &folder : folders.user + folders.system)
        names += autostartNames(folder);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    QList<Entry> out;
    for (const QString &name : std::as_const(names))
        if (auto entry = find(name, folders))
            out << *entry;
    return out;
}

QString userPath(const QString &name, const Folders &folders)
{
    if (const auto user = firstIn(folders.user, name))
        return *user;
    return folders.user.isEmpty() ? QString() : inFolder(folders.user.first(), name);
}

QByteArray withKey(const QByteArray &text, const QByteArray &key, const std::optional<QByteArray> &value)
{
    QList<QByteArray> lines = text.split('\n');
    const bool finalBreak = text.endsWith('\n');
    if (finalBreak)
        lines.removeLast();
    enum { before, inside, after } group = before;
    QList<QByteArray> out;
    bool replaced = false;
    qsizetype insertAt = -1; // after the group's last non-empty line
    for (const QByteArray &line : std::as_const(lines)) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            if (group == inside)
                group = after;
            out << line;
            if (group == before && trimmed == "[Desktop Entry]") {
                group = inside;
                insertAt = out.size();
            }
            continue;
        }
        if (group == inside && isKeyLine(line, key)) {
            if (value && !replaced)
                out << key + '=' + *value;
            replaced = true;
            continue;
        }
        out << line;
        if (group == inside && !trimmed.isEmpty() && !trimmed.startsWith('#'))
            insertAt = out.size();
    }
    if (value && !replaced && insertAt >= 0)
        out.insert(insertAt, key + '=' + *value);
    QByteArray joined = out.join('\n');
    if (finalBreak || (!joined.isEmpty() && !joined.endsWith('\n') && value && !replaced))
        joined += '\n';
    return joined;
}

std::optional<QString> setEnabled(const QString &name, bool enabled, const Folders &folders)
{
    if (name.isEmpty() || name.contains(u'/') || !name.endsWith(QLatin1String(".desktop")))
        return QStringLiteral("geçersiz ad: ") + name;
    const QString target = userPath(name, folders);
    if (target.isEmpty())
        return QStringLiteral("kullanıcı klasörü yok");
    const std::optional<QString> userFile = firstIn(folders.user, name);
    const std::optional<QString> systemFile = firstIn(folders.system, name);
    bool tooLarge = false;
    auto read = [&tooLarge](const QString &path) -> std::variant<QByteArray, QString> {
        const SettingsFile::ReadResult result =
            SettingsFile::readBounded(path, kAutostartFileLimit, SettingsFile::Links::follow);
        if (result.state != SettingsFile::State::read) {
            tooLarge = result.problem == SettingsFile::Problem::tooLarge;
            return QString(path + QStringLiteral(": ") + SettingsFile::problemText(result));
        }
        return result.bytes;
    };
    const QString basePath = userFile ? *userFile : systemFile.value_or(QString());
    if (basePath.isEmpty())
        return name + QStringLiteral(": dosya yok");
    const auto base = read(basePath);
    if (const QString *error = std::get_if<QString>(&base)) {
        // A padded entry the session starts all the same: the copy that hides it needs only the
        // name. The user's own such file is kept beside, under a name the session does not read.
        if (enabled || !tooLarge)
            return *error;
        // The user's own such file is kept whole beside it, and put back as it was when the
        // entry is switched on again.
        std::optional<QString> kept;
        if (userFile) {
            kept = keptPath(*userFile);
            if (FileSystem::exists(*kept))
                return *kept + QStringLiteral(": zaten var; üzerine yazılmaz");
            if (auto failure = FileSystem::renameNoReplace(*userFile, *kept))
                return *userFile + QStringLiteral(": ") + failure->message;
        }
        const QString folder = target.section(u'/', 0, -2);
        std::optional<FileSystem::Error> failure = FileSystem::makePath(folder, 0700);
        if (!failure)
            failure = FileSystem::atomicWrite(target, kHiddenCopy, 0644);
        if (failure) {
            if (kept)
                renameBack(*kept, *userFile);
            return target + QStringLiteral(": ") + failure->message;
        }
        return std::nullopt;
    }
    const QByteArray &bytes = std::get<QByteArray>(base);

    QByteArray text;
    if (enabled) {
        text = withKey(bytes, "Hidden", std::nullopt);
        if (DesktopEntry::parse(text) && DesktopEntry::parse(text)->autostartDisabled)
            text = withKey(text, "X-GNOME-Autostart-enabled", std::nullopt);
        // A copy that only hides the user's own entry kept beside it: the entry comes back as
        // it was, byte for byte.
        if (userFile && saysNothing(text)) {
            const QString kept = keptPath(*userFile);
            struct stat st
            {
            };
            if (::lstat(QFile::encodeName(kept).constData(), &st) == 0 && S_ISREG(st.st_mode))
                return renameBack(kept, *userFile);
            // Nothing left to switch on: removing the copy would lose the entry, not start it.
            if (!systemFile)
                return *userFile +
                       QStringLiteral(": girdiyi gizleyen kopyadan başka bir şey yok; özgün dosya (") +
                       kept.section(u'/', -1) + QStringLiteral(") bulunamadı, geri getirilemez");
        }
        // Our copy that only hid the entry: without it the entry is in force again.
        if (userFile && saysNothing(text) &&
            QDir::cleanPath(*userFile) == QDir::cleanPath(inFolder(folders.user.first(), name))) {
            if (::unlink(QFile::encodeName(*userFile).constData()) != 0 && errno != ENOENT)
                return *userFile + QStringLiteral(": ") + FileSystem::errorText(errno);
            return std::nullopt;
        }
        if (systemFile) {
            const auto system = read(*systemFile);
            const QByteArray *systemBytes = std::get_if<QByteArray>(&system);
            // The copy says nothing the system file does not: the system entry is in force again.
            if (systemBytes && *systemBytes == text && userFile &&
                QDir::cleanPath(*userFile) == QDir::cleanPath(inFolder(folders.user.first(), name))) {
                if (::unlink(QFile::encodeName(*userFile).constData()) != 0 && errno != ENOENT)
                    return *userFile + QStringLiteral(": ") + FileSystem::errorText(errno);
                return std::nullopt;
            }
            if (systemBytes && *systemBytes == text && !userFile)
                return std::nullopt; // nothing to change
        }
        if (!userFile && text == bytes)
            return std::nullopt;
    } else {
        text = withKey(bytes, "Hidden", QByteArray("true"));
    }
    if (userFile && text == bytes)
        return std::nullopt;
    const QString folder = target.section(u'/', 0, -2);
    if (auto error = FileSystem::makePath(folder, 0700))
        return folder + QStringLiteral(": ") + error->message;
    if (auto error = FileSystem::atomicWrite(target, text, 0644))
        return target + QStringLiteral(": ") + error->message;
    return std::nullopt;
}

} // namespace Autostart
