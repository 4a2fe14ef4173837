#pragma once

#include "shared/FileError.h"
#include "files/engine/FileItem.h"
#include "files/engine/FileSorting.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The folder browser's decisions as plain functions of their inputs: which entries show and in
// what order, the status and message texts, where a drop goes and which keys the lists take.
namespace BrowserRules {

// Search results when given, else the entries whose names pass the filter; hidden ones gone
// unless shown; sorted stably with folders first.
QList<FileItemPtr> shown(const QList<FileItemPtr> &all, const std::optional<QList<FileItemPtr>> &deepResults,
                         const QString &query, bool showHidden, FileSortKey key, bool ascending);

// "12 öğe    2 öğe seçildi  3,4 KB    1 gizli"; `hiddenCount` below 0 leaves the hidden part out.
QString statusText(int shownCount, const QList<FileItemPtr> &selected, int hiddenCount);

struct Message
{
    bool visible = false;
    QString symbol;
    QString text;
    bool retry = false;
    bool operator==(const Message &) const = default;
};
struct MessageInput
{
    std::optional<FileError> loadError;
    QString folderPath;
    bool shownEmpty = true;
    bool loading = false;
    bool deepShown = false;
    bool deepRunning = false;
    QString query;
};
Message message(const MessageInput &input);
// "lock" for permission errors, "wifi.exclamationmark" for network errors (wins), else
// "exclamationmark.triangle".
QString errorSymbol(const FileError &error);

// Drag operation masks.
inline constexpr int dragCopy = 1;
inline constexpr int dragLink = 2;
inline constexpr int dragGeneric = 4;
inline constexpr int dragMove = 16;

struct Drop
{
    QStringList paths;   // dragged items
    QString destination; // folder
    int sourceMask = 0;
    bool sameVolume = false;
    bool option = false;
    bool command = false;
};
// The operation a drop performs: dragMove, dragCopy or 0 (refused).
int dropOperation(const Drop &drop);

enum class KeyAction
{
    none,
    open,
    openNewTab,
    properties,
    backIfAny, // Delete: back when there is history, consumed either way
    back,
    forward,
    up,
    escape, // clear the filter, else forget a cut; consumed only when one of them happened
    reload,
    trash,
    rename,
    typeSelect,
};
// The browser's own keys (what reaches the lists after the window's keys). `iconMode` enables
// type-select for printable characters without ⌃, ⌥ or ⌘.
KeyAction keyAction(quint32 keyCode, quint64 flags, const QString &characters, bool iconMode);

// A menu's keys in Qt's portable words ("Ctrl+Shift+N", "F5", "Return") as the key combination
// that does it in a file-manager window, empty unless the text is exactly one. Menus and tooltips
// show it in the keyboard's names (Enter, Delete) through the key-name translation.
QKeySequence menuShortcut(const QString &text);

// A button's tooltip naming the keys that do the same, in the words the menus use for them:
// "Geri (Ctrl+[ · Alt+Left)".
QString keyHint(const QString &label, const QList<QKeySequence> &keys);

// After trashing the rows `selected` of `count`: the first unselected row after the last
// selected one, else the last unselected row before the first; none when every row goes.
std::optional<int> nextSelectionAfterTrash(QList<int> selected, int count);

// The applications of the open-with menu: the default first when the list has it, at most 20.
QStringList openWithApplications(QStringList apps, const std::optional<QString> &defaultApp);

} // namespace BrowserRules
