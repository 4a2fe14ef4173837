#include "programs/ProgramInfo.h"

#include "platform/EnumText.h"
#include "programs/ProgramFormat.h"

#include <QCollator>

namespace {

constexpr auto kProgramSourceTitles = std::to_array<EnumText<ProgramSource>>({
    {ProgramSource::appStore, u"Flatpak"}, // this desktop's store
    {ProgramSource::homebrew, u"Homebrew"},
    {ProgramSource::downloaded, u"İndirilen"},
    {ProgramSource::package, u"Paket"}, // a package of the distribution, not of the base system
    {ProgramSource::system, u"Sistem"},
});

} // namespace

namespace ProgramSources {

QString title(ProgramSource source)
{
    return EnumTexts::toText(kProgramSourceTitles, source);
}

QList<ProgramSource> all()
{
    return EnumTexts::values(kProgramSourceTitles);
}

std::optional<ProgramSource> fromTitle(const QString &text)
{
    if (const auto source = EnumTexts::fromText(kProgramSourceTitles, text))
        return source;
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
    if (package)
        return ProgramSource::package;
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
