#include "files/engine/ConflictNaming.h"

#include "platform/FileSystem.h"
#include "shared/TurkishText.h"

#include <QRegularExpression>
#include <limits>

namespace ConflictNaming {

SplitName split(const QString &name, bool isDirectory)
{
    if (isDirectory)
        return {name, {}};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {name, {}};
    const QString candidate = name.mid(dot);
    const qsizetype length = TurkishText::graphemes(candidate).size();
    if (length < 2 || length > 12 || candidate.contains(QLatin1Char(' ')))
        return {name, {}};
    return {name.left(dot), candidate};
}

int baseNameLength(const QString &name, bool isDirectory)
{
    return int(split(name, isDirectory).base.size());
}

std::optional<QString> uniqueName(const QString &wanted, bool isDirectory, const ExistsTest &exists)
{
    if (!exists(wanted))
        return wanted;
    const SplitName parts = split(wanted, isDirectory);
    static const QRegularExpression counter(QStringLiteral(" \\((\\d+)\\)$"));
    QString stem = parts.base;
    qint64 next = 2;
    if (const QRegularExpressionMatch match = counter.match(parts.base); match.hasMatch()) {
        bool ok = false;
        const qint64 n = match.captured(1).toLongLong(&ok);
        // A counter that cannot grow within 64 bits is not read as one.
        if (ok && n < std::numeric_limits<qint64>::max()) {
            stem = parts.base.left(match.capturedStart(0));
            next = n + 1;
        }
    }
    for (int tried = 0; tried < maxCandidates; ++tried) {
        const QString candidate =
            stem + QStringLiteral(" (") + QString::number(next) + QLatin1Char(')') + parts.extension;
        if (!exists(candidate))
            return candidate;
        if (next == std::numeric_limits<qint64>::max())
            break;
        ++next;
    }
    return std::nullopt;
}

std::optional<QString> copyName(const QString &name, bool isDirectory, const ExistsTest &exists)
{
    static const QString suffix = QStringLiteral(" - Kopya");
    const SplitName parts = split(name, isDirectory);
    const QString wanted = parts.base.endsWith(suffix) ? name : parts.base + suffix + parts.extension;
    return uniqueName(wanted, isDirectory, exists);
}

ExistsTest existsIn(const QString &folder)
{
    return [folder](const QString &name) { return FileSystem::exists(folder + QLatin1Char('/') + name); };
}

} // namespace ConflictNaming

namespace NameValidation {

std::optional<QString> validate(const QString &name)
{
    const QString trimmed = TurkishText::trimBlanks(name);
    if (trimmed.isEmpty())
        return QStringLiteral("Ad boş olamaz.");
    if (trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        return QStringLiteral("“") + trimmed + QStringLiteral("” ad olarak kullanılamaz.");
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("Ad “/” karakterini içeremez.");
    // The system call would end the name there and give the item another name than the one asked.
    if (name.contains(QChar(0)))
        return QStringLiteral("Ad NUL karakteri içeremez.");
    if (name.toUtf8().size() > 255)
        return QStringLiteral("Ad çok uzun (en çok 255 bayt).");
    return std::nullopt;
}

} // namespace NameValidation
