#include "programs/ProgramInfo.h"

#include "programs/ProgramFormat.h"

#include <QCollator>

namespace ProgramSources {

QString title(ProgramSource source)
{
    switch (source) {
    case ProgramSource::appStore:
        return QStringLiteral("Flatpak"); // this desktop's store
    case ProgramSource::homebrew:
        return QStringLiteral("Homebrew");
    case ProgramSource::downloaded:
        return QStringLiteral("İndirilen");
    case ProgramSource::system:
        return QStringLiteral("Sistem");
    }
    return {};
}

QList<ProgramSource> all()
{
    return {ProgramSource::appStore, ProgramSource::homebrew, ProgramSource::downloaded,
            ProgramSource::system};
}

std::optional<ProgramSource> fromTitle(const QString &text)
{
    for (ProgramSource source : all()) {
        if (title(source) == text)
            return source;
    }
    // Filters saved before the store was Flatpak's.
    if (text == QLatin1String("App Store"))
        return ProgramSource::appStore;
    return std::nullopt;
}

bool lessThan(ProgramSource a, ProgramSource b)
{
    QCollator collator = ProgramFormat::collator(false);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator.compare(title(a), title(b)) < 0;
}

} // namespace ProgramSources

ProgramSource ProgramInfo::source() const
{
    if (isProtected)
        return ProgramSource::system;
    if (appStore)
        return ProgramSource::appStore;
    if (caskToken)
        return ProgramSource::homebrew;
    return ProgramSource::downloaded;
}

QStringList ProgramInfo::allNames() const
{
    QStringList kept;
    QStringList keptLower;
    for (const QString &candidate : QStringList{name} + bundleNames) {
        const QString lower = candidate.toLower();
        if (candidate.isEmpty() || keptLower.contains(lower))
            continue;
        kept << candidate;
        keptLower << lower;
    }
    return kept;
}
