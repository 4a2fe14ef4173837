#include "programs/ProgramsPageModel.h"

#include "platform/FileSystem.h"
#include "programs/ProgramCommands.h"
#include "programs/ProgramFormat.h"
#include "programs/ProgramRemoval.h"
#include "shared/ProductName.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>
#include <algorithm>

namespace ProgramsPageModel {

TileText appsTile(const ProgramsStore &store)
{
    qsizetype user = 0;
    qsizetype system = 0;
    for (const ProgramInfo &app : store.apps())
        (app.isProtected ? system : user) += 1;
    return {QString::number(user), QStringLiteral("+ %1 sistem uygulaması").arg(system)};
}

TileText sizeTile(const ProgramsStore &store)
{
    std::optional<qint64> total;
    QSet<QString> counted; // a package's or Flatpak's entries share its size
    for (const ProgramInfo &app : store.apps()) {
        QString owner = app.path;
        if (app.package)
            owner = QStringLiteral("package:") + *app.package;
        else if (app.flatpakID)
            owner = QStringLiteral("flatpak:%1:%2").arg(*app.flatpakID).arg(app.flatpakUser);
        const auto found = store.sizes().constFind(app.path);
        if (found != store.sizes().constEnd() && !counted.contains(owner)) {
            counted.insert(owner);
            total = total.value_or(0) + *found;
        }
    }
    return {ProgramFormat::bytes(total),
            store.sizing() ? QStringLiteral("Hesaplanıyor…") : QStringLiteral("Sistem uygulamaları dahil")};
}

TileText brewTile(const ProgramsStore &store)
{
    switch (store.brew().kind) {
    case ProgramsStore::BrewState::unknown:
        return store.isTestMode() ? TileText{QStringLiteral("—"), QStringLiteral("Deneme kipinde sorulmaz")}
                                  : TileText{QStringLiteral("…"), QStringLiteral("Soruluyor…")};
    case ProgramsStore::BrewState::missing:
        return {QStringLiteral("Yok"), QStringLiteral("Homebrew kurulu değil")};
    case ProgramsStore::BrewState::loading:
        return {QStringLiteral("…"), QStringLiteral("Soruluyor…")};
    case ProgramsStore::BrewState::ready: {
        qsizetype casks = 0;
        for (const ProgramInfo &app : store.apps())
            casks += app.caskToken ? 1 : 0;
        qsizetype leaves = 0;
        for (const BrewFormula &formula : store.formulae())
            leaves += formula.leaf ? 1 : 0;
        return {QStringLiteral("%1 cask").arg(casks),
                QStringLiteral("%1 formül (%2 doğrudan)").arg(store.formulae().size()).arg(leaves)};
    }
    case ProgramsStore::BrewState::failed:
        return {QStringLiteral("Hata"), store.brew().message};
    }
    return {};
}

QString testModeNotice(const ProgramsRoots &roots)
{
    const QString trash = roots.fakeTrash ? QFileInfo(*roots.fakeTrash).fileName() : QString();
    return QStringLiteral("Deneme kipi: kök ") + QFileInfo(roots.home).path() +
           QStringLiteral(" — Çöp yerine ") + trash +
           QStringLiteral(" klasörü; brew ve yönetici komutu çalıştırılmaz.");
}

namespace {

int compareRows(const ProgramRow &a, const ProgramRow &b, AppColumn column)
{
    switch (column) {
    case AppColumn::name:
        return ProgramFormat::compareNames(a.info.name, b.info.name);
    case AppColumn::version:
        return ProgramFormat::compareNames(a.info.version.value_or(QString()),
                                           b.info.version.value_or(QString()));
    case AppColumn::size:
        return a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
    case AppColumn::lastUsed:
        if (!a.lastUsed || !b.lastUsed)
            return int(a.lastUsed.has_value()) - int(b.lastUsed.has_value());
        return *a.lastUsed < *b.lastUsed ? -1 : *b.lastUsed < *a.lastUsed ? 1 : 0;
    case AppColumn::source: {
        const ProgramSource sa = a.info.source();
        const ProgramSource sb = b.info.source();
        return ProgramSources::lessThan(sa, sb) ? -1 : ProgramSources::lessThan(sb, sa) ? 1 : 0;
    }
    case AppColumn::developer:
        return ProgramFormat::compareNames(a.developer, b.developer);
    }
    return 0;
}

} // namespace

QList<ProgramRow> rows(const QList<ProgramInfo> &apps, const QHash<QString, qint64> &sizes,
                       const QHash<QString, QDateTime> &lastUsed, const QHash<QString, QString> &developers,
                       const QString &query, std::optional<ProgramSource> source, const QList<SortKey> &order,
                       const QSet<QString> &unused)
{
    const QString needle = query.toLower();
    QList<ProgramRow> result;
    for (const ProgramInfo &app : apps) {
        if (source && app.source() != *source)
            continue;
        const auto developer = developers.constFind(app.path);
        if (!needle.isEmpty() && !app.name.toLower().contains(needle) &&
            !(app.bundleID && app.bundleID->toLower().contains(needle)) &&
            !(developer != developers.constEnd() && developer->toLower().contains(needle)))
            continue;
        ProgramRow row{app, sizes.value(app.path, -1), std::nullopt,
                       developer == developers.constEnd() ? QString() : *developer};
        row.developerRead = developer != developers.constEnd();
        if (const auto used = lastUsed.constFind(app.path); used != lastUsed.constEnd())
            row.lastUsed = *used;
        else
            row.unused = unused.contains(app.path);
        result.append(std::move(row));
    }
    std::stable_sort(result.begin(), result.end(), [&order](const ProgramRow &a, const ProgramRow &b) {
        for (const SortKey &key : order) {
            const int c = compareRows(a, b, key.column);
            if (c != 0)
                return key.ascending ? c < 0 : c > 0;
        }
        return false;
    });
    return result;
}

QList<ProgramRow> rows(const ProgramsStore &store, const QString &query, std::optional<ProgramSource> source,
                       const QList<SortKey> &order)
{
    return rows(store.apps(), store.sizes(), store.lastUsed(), store.developers(), query, source, order,
                store.unused());
}

QList<SortKey> sortedBy(const QList<SortKey> &order, AppColumn column)
{
    SortKey key{column, true};
    if (!order.isEmpty() && order.first().column == column)
        key.ascending = !order.first().ascending;
    QList<SortKey> result{key};
    for (const SortKey &k : order) {
        if (k.column != column)
            result.append(k);
    }
    return result;
}

QString lastUseText(const std::optional<QDateTime> &date, const QDateTime &now)
{
    if (!date || !date->isValid())
        return QStringLiteral("—");
    const qint64 days = date->toTimeZone(now.timeZone()).date().daysTo(now.date());
    // A date later than today (a clock set wrong, a file from another machine) reads as today,
    // not as "-2 gün önce".
    if (days <= 0)
        return QStringLiteral("Bugün");
    if (days == 1)
        return QStringLiteral("Dün");
    if (days < 7)
        return QStringLiteral("%1 gün önce").arg(days);
    return QLocale().toString(date->toTimeZone(now.timeZone()).date(), QStringLiteral("d MMM yyyy"));
}

QString lastUseText(const ProgramRow &row, const QDateTime &now)
{
    if (!row.lastUsed && row.unused)
        return QStringLiteral("Kullanılmadı");
    return lastUseText(row.lastUsed, now);
}

QString sizeText(qint64 size)
{
    return size < 0 ? QStringLiteral("…") : ProgramFormat::bytes(size);
}

QString sizeText(const QHash<QString, qint64> &sizes, const QString &path)
{
    return sizeText(sizes.value(path, -1));
}

QString developerText(const ProgramRow &row)
{
    if (!row.developer.isEmpty())
        return row.developer;
    return row.developerRead ? QStringLiteral("—") : QStringLiteral("…");
}

QList<BrewFormula> formulaRows(const QList<BrewFormula> &formulae, const QString &query, bool ascending)
{
    const QString needle = query.toLower();
    QList<BrewFormula> result;
    for (const BrewFormula &formula : formulae) {
        if (needle.isEmpty() || formula.name.toLower().contains(needle))
            result.append(formula);
    }
    // Plain string order: by code points, capitals and "-" or "@" before small letters.
    std::stable_sort(result.begin(), result.end(), [ascending](const BrewFormula &a, const BrewFormula &b) {
        const int c = a.name.compare(b.name, Qt::CaseSensitive);
        return ascending ? c < 0 : c > 0;
    });
    return result;
}

qint64 formulaSize(const std::optional<QString> &cellar, const QHash<QString, qint64> &sizes,
                   const QString &name)
{
    if (!cellar)
        return -1;
    return sizes.value(*cellar + QLatin1Char('/') + name, -1);
}

Overlay appsOverlay(bool scanning, bool appsEmpty, bool rowsEmpty)
{
    if (scanning && appsEmpty)
        return {OverlayKind::spinner, QStringLiteral("Uygulamalar okunuyor…")};
    if (!scanning && rowsEmpty)
        return {OverlayKind::text, QStringLiteral("Uygulama yok")};
    return {};
}

Overlay formulaeOverlay(const ProgramsStore::BrewState &brew, bool rowsEmpty)
{
    switch (brew.kind) {
    case ProgramsStore::BrewState::failed:
        return {OverlayKind::warning, brew.message};
    case ProgramsStore::BrewState::missing:
        return {OverlayKind::text, QStringLiteral("Homebrew kurulu değil")};
    case ProgramsStore::BrewState::loading:
        return {OverlayKind::spinner, QStringLiteral("Homebrew soruluyor…")};
    case ProgramsStore::BrewState::ready:
        return rowsEmpty ? Overlay{OverlayKind::text, QStringLiteral("Formül yok")} : Overlay{};
    case ProgramsStore::BrewState::unknown:
        break;
    }
    return {};
}

qint64 selectedOrphanBytes(const QList<OrphanGroup> &orphans, const QHash<QString, qint64> &sizes,
                           const QSet<QString> &selection)
{
    qint64 total = 0;
    for (const OrphanGroup &group : orphans) {
        if (!selection.contains(group.id))
            continue;
        if (const auto found = sizes.constFind(group.id); found != sizes.constEnd())
            total += *found;
    }
    return total;
}

QString categoryLine(const OrphanGroup &group)
{
    QStringList categories;
    for (const LeftoverItem &item : group.items) {
        if (!categories.contains(item.category))
            categories.append(item.category);
    }
    std::sort(categories.begin(), categories.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseSensitive) < 0; });
    return categories.join(QStringLiteral(" · "));
}

// Only a path under the home: replacing the home's text anywhere turned "/Users/ada2" into "~2".
QString shortPath(const QString &path, const QString &home)
{
    return FileSystem::abbreviateHome(path, home);
}

QSet<QString> certainOrphanIds(const QList<OrphanGroup> &orphans)
{
    QSet<QString> ids;
    for (const OrphanGroup &group : orphans) {
        if (group.certain)
            ids.insert(group.id);
    }
    return ids;
}

QString orphanBarText(qsizetype picked, qint64 bytes)
{
    return QString::number(picked) + QStringLiteral(" seçili · ") + ProgramFormat::bytes(bytes);
}

QString sheetSizeText(const QHash<QString, qint64> &sizes, const QString &path, bool fullDiskAccess)
{
    if (const auto found = sizes.constFind(path); found != sizes.constEnd())
        return ProgramFormat::bytes(*found);
    if (ProgramsStore::isContainerPath(path) && !fullDiskAccess)
        return QStringLiteral("izin gerekli");
    return QStringLiteral("—");
}

qint64 sheetTotal(const ProgramsStore::UninstallPlan &plan, const QSet<QString> &selected)
{
    const bool trashKind = ProgramRemoval::kind(plan.app) == ProgramRemoval::Kind::trash;
    qint64 total = trashKind ? plan.sizes.value(plan.app.path, 0) : 0;
    for (const QString &item : plan.trashItems) {
        if (item != plan.app.path)
            total += plan.sizes.value(item, 0);
    }
    for (const LeftoverItem &item : plan.leftovers) {
        if (!item.needsAdmin && selected.contains(item.path))
            total += plan.sizes.value(item.path, 0);
    }
    return total;
}

QString sheetSubtitle(const ProgramInfo &app)
{
    QStringList parts;
    if (app.version)
        parts << QStringLiteral("Sürüm ") + *app.version;
    parts << ProgramSources::title(app.source());
    if (app.bundleID)
        parts << *app.bundleID;
    return parts.join(QStringLiteral(" · "));
}

QString caskNotice(const QString &token, const QString &terminal)
{
    return QStringLiteral("Homebrew ile kurulmuş. Önerilen: ") + ProductName::locative(terminal) + QStringLiteral(" `") +
           ProgramCommands::caskUninstall(token) +
           QStringLiteral("` (brew kaydı da temizlenir). Artıkları aşağıdan seçebilirsiniz.");
}

QString removalNotice(const ProgramsStore::UninstallPlan &plan)
{
    if (const std::optional<QString> refused = ProgramRemoval::refusal(plan.app))
        return *refused;
    if (plan.app.flatpakID && !plan.app.flatpakID->isEmpty())
        return QStringLiteral("Flatpak ile kurulmuş (") +
               (plan.app.flatpakUser ? QStringLiteral("kullanıcı") : QStringLiteral("sistem")) +
               QStringLiteral("). Flatpak kaldırır:\n`") + plan.command +
               QStringLiteral("`\nArtıkları aşağıdan seçebilirsiniz.");
    return QStringLiteral("“") + plan.app.package.value_or(QString()) +
           QStringLiteral("” paketinden. Paket yöneticisi yönetici yetkisiyle kaldırır, dosyaları tek tek "
                          "silinmez:\n`") +
           plan.command + QStringLiteral("`\nArtıklar, paket kaldırılınca Çöp Sepeti'ne taşınır.");
}

std::optional<QString> dependentsNotice(const ProgramsStore::UninstallPlan &plan)
{
    if (!plan.app.package || (plan.app.flatpakID && !plan.app.flatpakID->isEmpty()))
        return std::nullopt;
    if (!plan.dependents.isEmpty())
        return QStringLiteral("Bu pakete bağlı %1 paket de kaldırılacak: ").arg(plan.dependents.size()) +
               plan.dependents.join(QStringLiteral(", "));
    if (!plan.simulationError.isEmpty())
        return QStringLiteral("apt-get ile denenemedi: ") + plan.simulationError;
    return std::nullopt;
}

QString shownAdminCommand(const QList<LeftoverItem> &items, const QString &trashFolder)
{
    QStringList paths, packages;
    for (const LeftoverItem &item : items) {
        if (item.package.isEmpty())
            paths << item.path;
        else if (!packages.contains(item.package))
            packages << item.package;
    }
    QStringList destinations;
    for (const QString &name : ProgramCommands::adminTrashNames(paths, QStringLiteral("<tarih>")))
        destinations << trashFolder + QStringLiteral("/files/") + name;
    return ProgramCommands::adminShellCommand(paths, destinations, packages);
}

QString shownAdminCommand(const QStringList &paths, const QString &trashFolder)
{
    QList<LeftoverItem> items;
    for (const QString &path : paths)
        items << LeftoverItem{path, {}, true, false, {}, {}};
    return shownAdminCommand(items, trashFolder);
}

std::optional<QString> purgeNotice(const QList<LeftoverItem> &items, const QString &installedPackage)
{
    QStringList packages;
    for (const LeftoverItem &item : items) {
        if (!item.package.isEmpty() && !packages.contains(item.package))
            packages << item.package;
    }
    if (packages.isEmpty())
        return std::nullopt;
    QString text = QStringLiteral("Paket yapılandırması Çöp Sepeti'ne gitmez: apt-get purge siler (") +
                   packages.join(QStringLiteral(", ")) + QStringLiteral(").");
    if (packages.contains(installedPackage.section(QLatin1Char(':'), 0, 0)))
        text += QStringLiteral(" “") + installedPackage.section(QLatin1Char(':'), 0, 0) +
                QStringLiteral("” kuruluyken paketi de kaldırır.");
    return text;
}

QString sheetTotalText(const ProgramsStore::UninstallPlan &plan, const QSet<QString> &selected)
{
    if (ProgramRemoval::kind(plan.app) == ProgramRemoval::Kind::trash)
        return QStringLiteral("Toplam ") + ProgramFormat::bytes(sheetTotal(plan, selected)) +
               QStringLiteral(" · silinmez, Çöp Sepeti'nden geri alınabilir.");
    const bool anyTicked =
        std::any_of(plan.leftovers.cbegin(), plan.leftovers.cend(), [&](const LeftoverItem &item) {
            return !item.needsAdmin && selected.contains(item.path);
        });
    if (!anyTicked)
        return QStringLiteral("Çöp Sepeti'ne taşınacak artık yok.");
    return QStringLiteral("Toplam ") + ProgramFormat::bytes(sheetTotal(plan, selected)) +
           QStringLiteral(" artık · Çöp Sepeti'nden geri alınabilir.");
}

} // namespace ProgramsPageModel
