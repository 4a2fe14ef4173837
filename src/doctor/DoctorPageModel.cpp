#include "doctor/DoctorPageModel.h"

#include "app/ModuleIds.h"
#include "app/RelativeTime.h"

namespace DoctorPageModel {

Verdict verdict(const DoctorSummary::Counts &counts)
{
    if (counts.problem >= 1)
        return {Tint::red, QStringLiteral("xmark")};
    if (counts.warning >= 1)
        return {Tint::orange, QStringLiteral("exclamationmark")};
    return {Tint::green, QStringLiteral("checkmark")};
}

bool badgeSpins(bool running, const DoctorSummary::Counts &counts)
{
    return running && counts.pending >= 1;
}

QString totalText(int total)
{
    return QString::number(total) + QStringLiteral(" kontrol");
}

QList<ChipLook> chips(const DoctorSummary::Counts &counts)
{
    QList<ChipLook> list{{QString::number(counts.ok) + QStringLiteral(" iyi"), Tint::green}};
    if (counts.warning >= 1)
        list.append({QString::number(counts.warning) + QStringLiteral(" uyarı"), Tint::orange});
    if (counts.problem >= 1)
        list.append({QString::number(counts.problem) + QStringLiteral(" sorun"), Tint::red});
    if (counts.info >= 1)
        list.append({QString::number(counts.info) + QStringLiteral(" bilgi"), Tint::secondary});
    return list;
}

QString statusLine(bool running, const DoctorSummary::Counts &counts, const std::optional<QDateTime> &lastRun,
                   const QDateTime &now)
{
    if (running)
        return QStringLiteral("Bakılıyor\u2026 (") + QString::number(counts.pending) +
               QStringLiteral(" kaldı)");
    if (lastRun)
        return QStringLiteral("Son kontrol ") + relativeTimeText(*lastRun, now) +
               QStringLiteral(" \u00B7 yalnız okuma, hiçbir şey değiştirilmez");
    return {};
}

DotLook dot(DoctorStatus status)
{
    switch (status) {
    case DoctorStatus::problem:
        return {Tint::red, QStringLiteral("xmark"), 0.9};
    case DoctorStatus::warning:
        return {Tint::orange, QStringLiteral("exclamationmark"), 0.9};
    case DoctorStatus::ok:
        return {Tint::green, QStringLiteral("checkmark"), 0.9};
    case DoctorStatus::info:
        return {Tint::gray, QStringLiteral("minus"), 0.9};
    case DoctorStatus::pending:
        return {Tint::gray, QString(), 0.12};
    }
    return {Tint::gray, QString(), 0.9};
}

bool expandable(const DoctorCheck &check)
{
    return !check.why.isEmpty() || !check.details.isEmpty() || !check.fixes.isEmpty() || check.link ||
           check.id == QLatin1String("brew");
}

bool showsChevron(const DoctorCheck &check)
{
    return expandable(check) && check.status != DoctorStatus::pending;
}

bool showsBody(const DoctorCheck &check, bool open)
{
    return open && check.status != DoctorStatus::pending;
}

bool monospacedDetail(const QString &line)
{
    return line.contains(QLatin1Char('/'));
}

void autoOpen(const QList<DoctorCheck> &checks, const QSet<QString> &userToggled, QSet<QString> &expanded)
{
    for (const DoctorCheck &check : checks)
        if (DoctorStatuses::isBad(check.status) && !userToggled.contains(check.id))
            expanded.insert(check.id);
}

bool toggle(const DoctorCheck &check, QSet<QString> &expanded, QSet<QString> &userToggled)
{
    if (!expandable(check) || check.status == DoctorStatus::pending)
        return false;
    userToggled.insert(check.id);
    if (!expanded.remove(check.id))
        expanded.insert(check.id);
    return true;
}

QString linkButtonText(DoctorLink link)
{
    return DoctorLinks::title(link) + QStringLiteral(" sayfasını aç");
}

LinkTarget linkTarget(DoctorLink link)
{
    switch (link) {
    case DoctorLink::envvars:
        return {EnvTab::user, ModuleIds::envVars};
    case DoctorLink::sdk:
        return {EnvTab::sdk, ModuleIds::envVars};
    case DoctorLink::programs:
        return {std::nullopt, ModuleIds::programs};
    }
    return {};
}

bool showsDeepButton(const DoctorCheck &check)
{
    return check.id == QLatin1String("brew") && !check.summary.startsWith(QStringLiteral("Kurulu değil"));
}

QString deepButtonText(bool deepRunning)
{
    return deepRunning ? QStringLiteral("brew doctor çalışıyor\u2026")
                       : QStringLiteral("Derin kontrol (brew doctor)");
}

QString copiedMessage(const QString &command)
{
    return QStringLiteral("Komut kopyalandı: ") + command;
}

QString markdownCopiedMessage()
{
    return QStringLiteral("Sonuç Markdown olarak panoya kopyalandı (destek / issue için).");
}

Arrangement arrangement(int available, int statusWidth, int textButtonsWidth, int iconButtonsWidth)
{
    // The row: status block, a flexible space of at least 8 with a gap of 16 on each side, the buttons.
    const int beside = statusWidth + 16 + 8 + 16;
    if (beside + textButtonsWidth <= available)
        return Arrangement::wide;
    if (beside + iconButtonsWidth <= available)
        return Arrangement::iconsOnly;
    return Arrangement::stacked;
}

} // namespace DoctorPageModel
