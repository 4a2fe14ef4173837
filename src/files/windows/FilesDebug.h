#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class FilesWindowController;
class FilesWindows;

// The file manager's launch flags (FilesFlags): a window brought into a known state shortly
// after launch (folder, appearance, view, preview, size, then selection, properties, a copy and
// a context menu), and "--files-pins" in place of the stored quick-access list. A flag's values
// are the arguments that directly follow its first occurrence; a flag short of values is
// ignored. Nothing is printed and nothing is stored.
namespace FilesDebug {

// "--files-pins": the value split at ":", empty pieces dropped; none without the flag or value.
std::optional<QStringList> pins();

// The launch block's entry: stage 1 at 0.8 s when "--files-open" has a value.
void runOpenArgument(FilesWindows &windows);
// Stage 1: appearance, window, view, preview, size; schedules stage 2 at 0.6 s.
FilesWindowController *openWindow(FilesWindows &windows, const QString &path);
// Stage 2: selection, properties, copy; schedules stage 3 at 0.4 s.
void applyItemFlags(FilesWindowController *controller, const QString &path);
// Stage 3: the context menu of the selection or of the background.
void showMenu(FilesWindowController *controller, bool onItem);

// "--files-search-print DIR QUERY" (hidden entries with "--files-search-hidden"): one recursive
// search, one line per result as delivered, then "derin arama: N sonuç"; exits 0.
void runSearchPrintIfRequested();

} // namespace FilesDebug
