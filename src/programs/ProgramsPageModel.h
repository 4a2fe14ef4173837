#pragma once

#include "programs/ProgramInfo.h"
#include "programs/ProgramsStore.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <optional>

// The pure parts of the programs page: rows and sorts, tile texts, the orphans' totals and
// lines, the sheet's sizes and total, and the commands shown.
namespace ProgramsPageModel {

struct TileText
{
    QString value;
    QString detail;
    bool operator==(const TileText &) const = default;
};

TileText appsTile(const ProgramsStore &store);
TileText sizeTile(const ProgramsStore &store);
TileText brewTile(const ProgramsStore &store);

// "Deneme kipi: kök R — Çöp yerine Trash klasörü; brew ve yönetici komutu çalıştırılmaz."
QString testModeNotice(const ProgramsRoots &roots);

// One row of the applications table.
struct ProgramRow
{
    ProgramInfo info;
    qint64 size = -1;                  // -1 while unmeasured
    std::optional<QDateTime> lastUsed; // none sorts first, as the distant past would
    QString developer;
    bool developerRead = false; // the store has looked: an empty developer is none
    bool unused = false;        // not started since it was put in place

    const QString &id() const { return info.path; }
};

enum class AppColumn
{
    name,
    version,
    size,
    lastUsed,
    source,
    developer
};

struct SortKey
{
    AppColumn column = AppColumn::name;
    bool ascending = true;
    bool operator==(const SortKey &) const = default;
};

// Keeps the source (absent: all), then the lower-cased query as a substring of the lower-cased
// name, identifier or developer; the query is not trimmed. Sorted stably by `order`.
QList<ProgramRow> rows(const QList<ProgramInfo> &apps, const QHash<QString, qint64> &sizes,
                       const QHash<QString, QDateTime> &lastUsed, const QHash<QString, QString> &developers,
                       const QString &query, std::optional<ProgramSource> source, const QList<SortKey> &order,
                       const QSet<QString> &unused = {});
QList<ProgramRow> rows(const ProgramsStore &store, const QString &query, std::optional<ProgramSource> source,
                       const QList<SortKey> &order);
// A header click: the column leads; a second click on the leading column reverses it.
QList<SortKey> sortedBy(const QList<SortKey> &order, AppColumn column);

// "Bugün", "Dün", "N gün önce" below a week (calendar days in `now`'s zone), else the date;
// "—" without one.
QString lastUseText(const std::optional<QDateTime> &date,
                    const QDateTime &now = QDateTime::currentDateTime());
// A row's cell: its last use, or "Kullanılmadı" for a program not started since it was put in place.
QString lastUseText(const ProgramRow &row, const QDateTime &now = QDateTime::currentDateTime());

// Size cells: "…" below zero.
QString sizeText(qint64 size);
// The developer column: the name, "…" while it is being read, "—" when nothing names one.
QString developerText(const ProgramRow &row);
QString sizeText(const QHash<QString, qint64> &sizes, const QString &path);

// Formulae whose lower-cased name holds the lower-cased query, by name in plain string order.
QList<BrewFormula> formulaRows(const QList<BrewFormula> &formulae, const QString &query, bool ascending);
// Bytes of the formula's Cellar folder; -1 without a Cellar or a size.
qint64 formulaSize(const std::optional<QString> &cellar, const QHash<QString, qint64> &sizes,
                   const QString &name);

enum class OverlayKind
{
    none,
    text,
    warning, // orange text
    spinner
};
struct Overlay
{
    OverlayKind kind = OverlayKind::none;
    QString text;
    bool operator==(const Overlay &) const = default;
};
Overlay appsOverlay(bool scanning, bool appsEmpty, bool rowsEmpty);
Overlay formulaeOverlay(const ProgramsStore::BrewState &brew, bool rowsEmpty);

// Sum of the sizes of the picked groups that are listed and measured.
qint64 selectedOrphanBytes(const QList<OrphanGroup> &orphans, const QHash<QString, qint64> &sizes,
                           const QSet<QString> &selection);
// The groups' distinct categories in plain string order, joined with " · ".
QString categoryLine(const OrphanGroup &group);
// Every occurrence of `home` replaced by "~".
QString shortPath(const QString &path, const QString &home);
QSet<QString> certainOrphanIds(const QList<OrphanGroup> &orphans);
// "N seçili · BYTES"
QString orphanBarText(qsizetype picked, qint64 bytes);

// The sheet: a row's size text, the total of the app and the ticked user items, the subtitle.
QString sheetSizeText(const QHash<QString, qint64> &sizes, const QString &path, bool fullDiskAccess);
// For a package or a Flatpak the manager removes the application: only the leftovers count.
qint64 sheetTotal(const ProgramsStore::UninstallPlan &plan, const QSet<QString> &selected);
QString sheetSubtitle(const ProgramInfo &app);
// `terminal`: the name of the user's terminal, in which the command is to be run.
QString caskNotice(const QString &token, const QString &terminal = QStringLiteral("Terminal"));
// The notice of a package or Flatpak: who removes it and the command shown.
QString removalNotice(const ProgramsStore::UninstallPlan &plan);
// For a package: the other packages apt would remove with it, or why apt could not be asked.
std::optional<QString> dependentsNotice(const ProgramsStore::UninstallPlan &plan);

// The administrator command as the sheet shows and copies it, the items going to `trashFolder`
// (the home Trash; an item on another volume goes to that volume's Trash when it runs), a
// package's kept configuration by purging the package.
QString shownAdminCommand(const QList<LeftoverItem> &items, const QString &trashFolder);
QString shownAdminCommand(const QStringList &paths, const QString &trashFolder);
// The line under the administrator items when a package is purged: what "apt-get purge" does,
// and that it removes a package that is still installed too; absent without packages.
std::optional<QString> purgeNotice(const QList<LeftoverItem> &items, const QString &installedPackage);
// The footer's total line: for a manager's removal only the ticked leftovers go to the Trash.
QString sheetTotalText(const ProgramsStore::UninstallPlan &plan, const QSet<QString> &selected);

} // namespace ProgramsPageModel
