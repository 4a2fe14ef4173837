#include "shared/UserTemplates.h"

#include "platform/AppPaths.h"
#include "platform/CopyItem.h"
#include "platform/UserDirs.h"
#include "shared/ContextMenuConfig.h"
#include "shared/FileNaming.h"
#include "shared/UniqueCreate.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

QString UserTemplate::title() const
{
    return FileNaming::split(fileName).stem;
}

std::optional<QString> UserTemplate::ext() const
{
    return FileNaming::split(fileName).ext;
}

namespace UserTemplates {

QString directory(const QString &home)
{
    return ContextMenuConfig::supportDirectory(home) + QStringLiteral("/Templates");
}

std::optional<QString> desktopDirectory(const QString &home)
{
    const QString folder = UserDirs::read(AppPaths::configHome(home), home).value(QStringLiteral("TEMPLATES"));
    if (folder.isEmpty() || QDir::cleanPath(folder) == QDir::cleanPath(home) || !QFileInfo(folder).isDir())
        return std::nullopt;
    return folder;
}

QList<UserTemplate> list(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::Unsorted);
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString &n) { return n.startsWith(QLatin1Char('.')); }),
                names.end());
    QCollator collator{QLocale(QLocale::Turkish, QLocale::Turkey)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(names.begin(), names.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    QList<UserTemplate> templates;
    for (const QString &name : names)
        templates.append({name});
    return templates;
}

bool isPlainName(const QString &fileName)
{
    return !fileName.isEmpty() && !fileName.contains(QLatin1Char('/')) && !fileName.contains(QChar(0))
           && !fileName.startsWith(QLatin1Char('.'));
}

Imported add(const QString &source, const QString &folder)
{
    if (auto error = FileSystem::makePath(folder))
        return {QString(), error};
    const FileNaming::Parts parts = FileNaming::split(QFileInfo(source).fileName());
    const UniqueCreate::Outcome outcome = UniqueCreate::inFolder(
        folder, parts.stem, parts.ext, [&source](const QString &path) { return FileSystem::copyItem(source, path); });
    if (outcome.error)
        return {QString(), outcome.error};
    return {QFileInfo(outcome.path).fileName(), std::nullopt};
}

std::optional<QString> newFileName(const QString &title, const QString &replacing)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char(':'))
        || trimmed.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const std::optional<QString> ext = FileNaming::split(replacing).ext;
    return ext ? trimmed + QLatin1Char('.') + *ext : trimmed;
}

NewFileResult instantiate(const QString &fileName, const QString &targetFolder, const QString &templates)
{
    if (!FileSystem::isDirectory(targetFolder))
        return NewFileError::notADirectory(targetFolder);
    // The name comes from a command: it must name an item of the Templates folder itself.
    if (!isPlainName(fileName))
        return NewFileError::writeFailed(QStringLiteral("Geçersiz şablon adı: ") + fileName);
    const QString source = templates + QLatin1Char('/') + fileName;
    const FileNaming::Parts parts = FileNaming::split(fileName);
    const UniqueCreate::Outcome outcome = UniqueCreate::inFolder(
        targetFolder, parts.stem, parts.ext, [&source](const QString &path) { return FileSystem::copyItem(source, path); });
    if (outcome.error)
        return NewFileError::writeFailed(outcome.error->message);
    return outcome.path;
}

} // namespace UserTemplates
