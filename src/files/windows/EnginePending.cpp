#include "files/windows/EnginePending.h"

#include "platform/Defaults.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QUrl>

namespace FilesPending {

QList<Crumb> crumbs(const QString &path, const QString &home, const QString &rootName,
                    const QHash<QString, QString> &volumeNames)
{
    QString base = QStringLiteral("/");
    QString title = rootName;
    if (path == home || path.startsWith(home + QLatin1Char('/'))) {
        base = home;
        title = QStringLiteral("Ev");
    }
    for (auto it = volumeNames.begin(); it != volumeNames.end(); ++it) {
        if (it.key().size() > base.size() && (path == it.key() || path.startsWith(it.key() + QLatin1Char('/')))) {
            base = it.key();
            title = it.value();
        }
    }
    QList<Crumb> list{{title, base}};
    QString at = base;
    for (const QString &part : path.mid(base.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at = at.endsWith(QLatin1Char('/')) ? QString(at + part) : QString(at + QLatin1Char('/') + part);
        list.append({part, at});
    }
    return list;
}

std::optional<QString> resolve(const QString &typed, const QString &home,
                               const QHash<QString, QString> &environment, const QString &current)
{
    QString text = typed.trimmed();
    if (text.size() >= 2 && (text.front() == QLatin1Char('"') || text.front() == QLatin1Char('\'')) &&
        text.back() == text.front())
        text = text.mid(1, text.size() - 2);
    if (text.startsWith(QLatin1String("file://")))
        text = QUrl(text).toLocalFile();
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith(QLatin1String("$HOME")))
        text = home + text.mid(5);
    else if (text.startsWith(QLatin1String("%USERPROFILE%"), Qt::CaseInsensitive))
        text = home + text.mid(13);
    Q_UNUSED(environment);
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/")))
        text = home + text.mid(1);
    if (!text.startsWith(QLatin1Char('/')))
        text = current + QLatin1Char('/') + text;
    return QDir::cleanPath(text);
}

QString displayName(const QString &path)
{
    if (path == FileSystem::homeFolder())
        return QStringLiteral("Ev");
    if (path == QLatin1String("/"))
        return rootVolumeName();
    return path.section(QLatin1Char('/'), -1);
}

QString rootVolumeName()
{
    return QStringLiteral("Macintosh HD");
}

QHash<QString, QString> volumeNamesByPath()
{
    return {};
}

QString startFolder()
{
    const QString home = FileSystem::homeFolder();
    const QString value = Defaults::standard().stringValue(QStringLiteral("files.startFolder"));
    if (value.isEmpty() || value == QLatin1String("home"))
        return home;
    if (value == QLatin1String("desktop"))
        return home + QStringLiteral("/Desktop");
    if (value == QLatin1String("downloads"))
        return home + QStringLiteral("/Downloads");
    if (value == QLatin1String("documents"))
        return home + QStringLiteral("/Documents");
    return value;
}

bool previewPane()
{
    return Defaults::standard().boolValue(QStringLiteral("files.previewPane"), false);
}

void setPreviewPane(bool on)
{
    Defaults::standard().setValue(QStringLiteral("files.previewPane"), on);
}

QString viewMode()
{
    return Defaults::standard().stringValue(QStringLiteral("files.viewMode")) == QLatin1String("icons")
               ? QStringLiteral("icons")
               : QStringLiteral("details");
}

void setViewMode(const QString &mode)
{
    Defaults::standard().setValue(QStringLiteral("files.viewMode"), mode);
}

} // namespace FilesPending
