#pragma once

#include "taskmanager/StartupItem.h"
#include "taskmanager/StartupSettings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The value behind one row of the startup table: the item with the names and the rating the
// store gives it. Its identity is the item's id.
struct StartupRow
{
    StartupItem item;
    QString name;
    QString developer; // "" when the store knows none
    StartupImpact impact = StartupImpact::none;

    QString id() const { return item.id(); }
    bool operator==(const StartupRow &other) const = default;
};

// The columns of the startup table, left to right.
enum class StartupColumn
{
    name,
    kind,
    developer,
    state,
    impact,
    program
};

// What a row offers as its switch: the settings pane for what this program may not change,
// else switching on or off by the item's state.
enum class StartupAction
{
    openSettings,
    enable,
    disable
};

// The entries of a row's context menu, in the order shown.
enum class StartupMenuEntry
{
    openSettings,
    enable,
    disable,
    divider,
    revealPlist,
    revealOwner,
    copyLabel,
    copyProgram
};

// The rules of the startup table that need no store and no widget: search, kind filter, sort,
// the cells' texts, the context menu's entries, the detail line and the "--startup-select" match.
namespace StartupRows {

struct SortKey
{
    StartupColumn column = StartupColumn::impact;
    bool ascending = false;
    bool operator==(const SortKey &other) const = default;
};

const QList<StartupColumn> &columns();
QString title(StartupColumn column);
int minimumWidth(StartupColumn column);
int idealWidth(StartupColumn column);
// The columns' widths for a table `available` wide, each at least its least width, given what
// each would like (`wanted`, in column order). Room goes first to the name, up to a share that
// still leaves the others theirs, then to the state, impact and kind, to the rest of the name,
// the developer and the program; what is left after that is split between name and program.
QList<int> columnWidths(int available, const QList<int> &wanted);

// The initial order: impact, highest first.
QList<SortKey> defaultOrder();
// A click on a column's header: that column first, its direction turned when it already led.
QList<SortKey> clicked(const QList<SortKey> &order, StartupColumn column);

// Position of a state in the order running, loaded, off, disabled.
int stateRank(StartupState state);
// The program, else the plist path, else "".
QString programValue(const StartupItem &item);
// Three-way comparison of two rows by one column.
int compare(const StartupRow &a, const StartupRow &b, StartupColumn column);

// Lower case by the default Unicode mapping, not the Turkish one: "I" becomes "i".
QString lowered(const QString &text);
// Whether an already lowered, non-empty query occurs in the name, label, developer or
// program (else plist path) of the row.
bool matches(const StartupRow &row, const QString &loweredQuery);
// Kind filter, search and sort over rows in the store's order; equal rows keep that order.
QList<StartupRow> filtered(const QList<StartupRow> &rows, const QString &query,
                           std::optional<StartupKind> kind, const QList<SortKey> &order);

// The program cell: the home folder shown as "~" when the path starts with it as a whole
// folder (followed by "/" or the end).
QString programCellText(const QString &value, const QString &home);
// An item no action may touch because of its label.
bool labelRefused(const StartupItem &item);
// The state's title, where another desktop's entry starts ("Yalnız LXQt"), or "Geçersiz etiket."
// for an item no action may touch because of its label.
QString stateCellText(const StartupItem &item);
// "—" for a developer nobody named.
QString developerCellText(const QString &developer);

StartupAction action(const StartupItem &item, bool canToggle);
QString actionTitle(StartupAction action, bool inDetailBar);
QList<StartupMenuEntry> menuEntries(const StartupItem &item, bool canToggle, bool ownerExists);
// Whether the desktop's session settings change the item: not so for a unit, which only the
// service manager switches; nothing offers to open them for it.
bool settingsChangeIt(const StartupItem &item);
QString menuTitle(StartupMenuEntry entry);
// What a double-click reveals: the plist, else the helper application, else nothing.
std::optional<QString> revealPath(const StartupItem &item);

// Where the item is and what kind it is here: an autostart entry is a session item, a unit an
// agent or a service; other items by their scope's title.
QString scopeTitle(const StartupItem &item);
// The help tag of "Ayarlarda Aç": where the item can be changed when not here.
QString settingsHelp(const StartupItem &item, const StartupSettings &settings);
// Scope, schedule, process id and the two faults, joined with " · ".
QStringList detailParts(const StartupItem &item);
QString detailLine(const StartupItem &item);
// The detail of the first tile: login items, agents and services.
QString countsText(int loginItems, int agents, int daemons);

// The id of the first item whose label starts with the prefix (case-sensitive), or none.
std::optional<QString> selectMatch(const QList<StartupItem> &items, const QString &prefix);

} // namespace StartupRows
