#include "platform/ContentTypes.h"

#include "platform/FileSystem.h"
#include "platform/FolderNames.h"
#include "platform/LookupMemo.h"
#include "platform/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace {


// Turkish comments of the shared MIME database, read once from its package files (QMimeType
// only answers in the process's default locale).
const QHash<QString, QString> &wtTurkishComments()
{
    static QHash<QString, QString> comments;
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                              QStringLiteral("mime/packages"),
                                                              QStandardPaths::LocateDirectory);
        for (const QString &folder : folders) {
            for (const QString &name : FolderNames::endingWith(QDir(folder), QLatin1StringView(".xml"),
                                                               QDir::Files, QDir::NoSort)) {
                // ~/.local/share/mime is the user's: a FIFO or a huge file there is skipped.
                const SettingsFile::ReadResult file = SettingsFile::readBounded(
                    folder + QLatin1Char('/') + name, SettingsFile::settingsLimit, SettingsFile::Links::follow);
                if (file.state != SettingsFile::State::read)
                    continue;
                QXmlStreamReader xml(file.bytes);
                QString current;
                while (!xml.atEnd()) {
                    if (xml.readNext() != QXmlStreamReader::StartElement)
                        continue;
                    if (xml.name() == QLatin1String("mime-type")) {
                        current = xml.attributes().value(QLatin1String("type")).toString();
                    } else if (xml.name() == QLatin1String("comment") && !current.isEmpty()
                               && xml.attributes().value(QLatin1String("xml:lang")) == QLatin1String("tr")) {
                        // The folders come the most important first: the user's word stands.
                        const QString text = xml.readElementText();
                        if (!comments.contains(current) && !text.isEmpty())
                            comments.insert(current, text);
                    }
                }
            }
        }
    });
    return comments;
}

// The database's folders, the most important first.
// The database's folders that are there; looked for once in a run of lookups (LookupMemo).
QStringList wtMimeFolders()
{
    thread_local quint64 t_run = 0;
    thread_local QStringList t_folders;
    const quint64 run = LookupMemo::run();
    if (run != 0 && run == t_run)
        return t_folders;
    QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                                    QStandardPaths::LocateDirectory);
    t_run = run;
    t_folders = folders;
    return folders;
}

// The user's folder is theirs: a FIFO or a huge file there is passed over.
std::optional<QByteArray> wtRead(const QString &path)
{
    SettingsFile::ReadResult read =
        SettingsFile::readBounded(path, SettingsFile::settingsLimit, SettingsFile::Links::follow);
    if (read.state != SettingsFile::State::read)
        return std::nullopt;
    return std::move(read.bytes);
}

// A type's name as a file name in the database: "media/subtype", nothing that could step out of
// its folder (the types come from other programs' desktop entries).
bool wtIsTypeName(const QString &type)
{
    const qsizetype slash = type.indexOf(QLatin1Char('/'));
    if (slash <= 0 || slash + 1 == type.size() || type.indexOf(QLatin1Char('/'), slash + 1) >= 0 ||
        type.at(slash + 1) == QLatin1Char('.'))
        return false;
    return std::all_of(type.cbegin(), type.cend(), [](QChar c) {
        return (c.unicode() < 128 && c.isLetterOrNumber()) || QStringView(u"+-._/").contains(c);
    });
}

// The type database compiles its wildcard patterns at every question and answers one thread at a
// time. A name without a dot can only match the few patterns without one ("makefile",
// "readme*", "*~"): those are made once, and a name that none of them can match is answered
// here, as the database would answer it, with no type.
bool wtMightHaveType(const QString &name)
{
    if (name.contains(QLatin1Char('.')))
        return true;
    // From the database's globs2 files: asking each type for its patterns read every type's file.
    static const QStringList globs = [] {
        QStringList found;
        for (const QString &folder : wtMimeFolders())
            if (const auto globs2 = wtRead(folder + QStringLiteral("/globs2")))
                for (const QString &glob : ContentTypes::dotlessPatterns(*globs2))
                    if (!found.contains(glob))
                        found.append(glob);
        return found;
    }();
    // Each thread compiles its own (readers of large folders run on several).
    thread_local const std::vector<QRegularExpression> dotless = [] {
        std::vector<QRegularExpression> patterns;
        for (const QString &glob : globs) {
            // Without regard to case: the database decides the rest.
            patterns.emplace_back(QRegularExpression::wildcardToRegularExpression(glob),
                                  QRegularExpression::CaseInsensitiveOption);
            patterns.back().optimize();
        }
        return patterns;
    }();
    for (const QRegularExpression &pattern : dotless)
        if (pattern.match(name).hasMatch())
            return true;
    return false;
}

} // namespace

namespace ContentTypes {

std::optional<QString> contentTypeForName(const QString &name, bool isDirectory)
{
    if (isDirectory)
        return QStringLiteral("inode/directory");
    if (!wtMightHaveType(name))
        return std::nullopt;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return type.name();
}

QString contentTypeOfFile(const QString &path)
{
    const QFileInfo info(path);
    const QMimeDatabase db;
    if (info.isDir())
        return QStringLiteral("inode/directory");
    // As much as the database's magic looks at.
    if (const std::optional<QByteArray> start = FileSystem::head(path, 16 * 1024))
        return db.mimeTypeForFileNameAndData(info.fileName(), *start).name();
    return db.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension).name();
}

QString localizedTypeDescription(const QString &type)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
    // Only the database's Turkish word: a type without one (launchers' "desktop entry") is
    // described by the caller's own word, never in the English of the process's locale.
    QString text = wtTurkishComments().value(mime.isValid() ? mime.name() : type);
    if (!text.isEmpty())
        text[0] = text[0].toUpper(); // "düz metin belgesi" reads as a kind: "Düz metin belgesi"
    return text;
}

QStringList globPatterns(const QString &type)
{
    const QStringList folders = wtMimeFolders();
    const auto own = [&folders](const QString &name) -> std::optional<QStringList> {
        if (!wtIsTypeName(name))
            return std::nullopt;
        // The database names the files in lower case (older ones as the type is written).
        QStringList files{name.toLower()};
        if (files.first() != name)
            files.append(name);
        for (const QString &folder : folders)
            for (const QString &file : std::as_const(files))
                if (const auto xml = wtRead(folder + QLatin1Char('/') + file + QStringLiteral(".xml")))
                    return patternsOfTypeFile(*xml);
        return std::nullopt;
    };
    // The aliases decide first, the most important folder's word for a name first, as for Qt's
    // database: a package may give a name that another maps away a file of its own as well.
    if (!wtIsTypeName(type))
        return {};
    for (const QString &folder : folders)
        if (const auto aliases = wtRead(folder + QStringLiteral("/aliases")))
            if (const std::optional<QString> aliased = aliasedType(*aliases, type))
                return own(*aliased).value_or(QStringList());
    return own(type).value_or(QStringList());
}

// Scanned as bytes: the file holds the type's comment in every language, and the XML reader's pass
// over them cost more than everything else a registration does.
QStringList patternsOfTypeFile(const QByteArray &xml)
{
    QStringList patterns;
    for (qsizetype at = xml.indexOf("<glob "); at >= 0; at = xml.indexOf("<glob ", at + 1)) {
        const qsizetype end = xml.indexOf('>', at);
        if (end < 0)
            break;
        const QByteArrayView tag = QByteArrayView(xml).sliced(at, end - at);
        const qsizetype from = tag.indexOf(QByteArrayView(" pattern=\""));
        const qsizetype close = from < 0 ? -1 : tag.indexOf('"', from + 10);
        if (close < 0)
            continue;
        QString pattern = QString::fromUtf8(tag.sliced(from + 10, close - from - 10));
        pattern.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        if (!pattern.isEmpty() && !patterns.contains(pattern))
            patterns.append(pattern);
    }
    // The type's main pattern, its first with a wildcard at the start, leads (as in Qt's database).
    const auto main = std::find_if(patterns.begin(), patterns.end(),
                                   [](const QString &p) { return p.startsWith(QLatin1Char('*')); });
    if (main != patterns.end())
        std::rotate(patterns.begin(), main, main + 1);
    return patterns;
}

std::optional<QString> aliasedType(const QByteArray &aliases, const QString &alias)
{
    // "alias type" lines
    const QByteArray line = '\n' + alias.toUtf8() + ' ';
    const QByteArray text = '\n' + aliases;
    const qsizetype at = text.indexOf(line);
    if (alias.isEmpty() || at < 0)
        return std::nullopt;
    const qsizetype from = at + line.size();
    const qsizetype end = text.indexOf('\n', from);
    return QString::fromUtf8(text.mid(from, end < 0 ? -1 : end - from).trimmed());
}

QStringList dotlessPatterns(const QByteArray &globs2)
{
    QStringList found;
    for (const QByteArray &line : globs2.split('\n')) {
        // "weight:type:pattern[:flags]"
        const QList<QByteArray> fields = line.split(':');
        if (line.startsWith('#') || fields.size() < 3)
            continue;
        const QString glob = QString::fromUtf8(fields.at(2));
        if (!glob.isEmpty() && glob != QLatin1String("__NOGLOBS__") &&
            (!glob.contains(QLatin1Char('.')) || glob.contains(QLatin1Char('['))))
            found.append(glob);
    }
    return found;
}

} // namespace ContentTypes
