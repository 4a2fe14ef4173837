#include "env/PathAnalysis.h"

#include "platform/FileSystem.h"

#include <QRegularExpression>
#include <QSet>

namespace PathAnalysis {

QString trimBlanksAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QStringList splitLines(const QString &text)
{
    static const QRegularExpression breaks(
        QStringLiteral("\\r\\n|[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    return text.split(breaks, Qt::SkipEmptyParts);
}

QStringList parsePathsFile(const QString &text)
{
    QStringList folders;
    for (const QString &line : splitLines(text)) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        folders.append(trimmed);
    }
    return folders;
}

QString normalize(const QString &entry, const QString &home)
{
    QString result = FileSystem::expandHome(entry.trimmed(), home);
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

bool isCryptex(const QString &path)
{
    static const QStringList prefixes{
        QStringLiteral("/var/run/com.apple.security.cryptexd/"),
        QStringLiteral("/private/var/run/com.apple.security.cryptexd/"),
        QStringLiteral("/System/Cryptexes/"),
    };
    for (const QString &prefix : prefixes)
        if (path.startsWith(prefix))
            return true;
    return false;
}

QList<PathItem> items(const QStringList &entries, const QString &home,
                      const std::function<bool(const QString &)> &exists)
{
    QList<PathItem> out;
    QSet<QString> seen;
    for (const QString &entry : entries) {
        const QString normal = normalize(entry, home);
        PathItem item;
        item.entry = entry;
        item.exists = isCryptex(normal) || exists(normal);
        item.duplicate = seen.contains(normal);
        seen.insert(normal);
        out.append(item);
    }
    return out;
}

QList<EffectiveEntry> effective(const QStringList &user, const QStringList &system, const QString &home)
{
    QList<EffectiveEntry> out;
    QSet<QString> added;
    auto take = [&](const QStringList &entries, bool fromUser) {
        for (const QString &entry : entries) {
            if (entry.isEmpty())
                continue;
            const QString normal = normalize(entry, home);
            if (added.contains(normal))
                continue;
            added.insert(normal);
            out.append({normal, fromUser});
        }
    };
    take(user, true);
    take(system, false);
    return out;
}

} // namespace PathAnalysis
