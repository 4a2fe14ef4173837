#include "platform/ContentTypes.h"

#include "platform/SettingsFile.h"

#include <QDir>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <mutex>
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
            for (const QString &name : QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files)) {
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
                        comments.insert(current, xml.readElementText());
                    }
                }
            }
        }
    });
    return comments;
}

// The type database compiles its wildcard patterns at every question and answers one thread at a
// time. A name without a dot can only match the few patterns without one ("makefile",
// "readme*", "*~"): those are made once, and a name that none of them can match is answered
// here, as the database would answer it, with no type.
bool wtMightHaveType(const QString &name)
{
    if (name.contains(QLatin1Char('.')))
        return true;
    static const QStringList globs = [] {
        QStringList found;
        for (const QMimeType &type : QMimeDatabase().allMimeTypes())
            for (const QString &glob : type.globPatterns())
                if (!glob.contains(QLatin1Char('.')) || glob.contains(QLatin1Char('[')))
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

bool isPackageName(const QString &name)
{
    static const QSet<QString> packageExtensions = {
        QStringLiteral("app"),       QStringLiteral("appex"),     QStringLiteral("bundle"),
        QStringLiteral("framework"), QStringLiteral("plugin"),    QStringLiteral("kext"),
        QStringLiteral("pages"),     QStringLiteral("numbers"),   QStringLiteral("key"),
        QStringLiteral("rtfd"),      QStringLiteral("xcodeproj"), QStringLiteral("playground"),
    };
    // After the last dot, as QFileInfo::suffix counts it.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    return packageExtensions.contains(name.mid(dot + 1).toLower());
}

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

QString localizedTypeDescription(const QString &type)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
    const QString canonical = mime.isValid() ? mime.name() : type;
    const QString turkish = wtTurkishComments().value(canonical);
    if (!turkish.isEmpty()) {
        QString text = turkish;
        text[0] = text[0].toUpper(); // "düz metin belgesi" reads as a kind: "Düz metin belgesi"
        return text;
    }
    return mime.isValid() ? mime.comment() : QString();
}

} // namespace ContentTypes
