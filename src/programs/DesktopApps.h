#pragma once

#include "programs/AppStream.h"
#include "programs/ProgramInfo.h"
#include "programs/ProgramsRoots.h"

#include <QDateTime>
#include <functional>
#include <optional>

class DesktopEntry;

// The applications of this desktop: visible desktop entries, each with the dpkg package or the
// Flatpak that installed it, the space that takes and who vouches for it. Synchronous, for the
// store's queue; what cannot be read contributes nothing.
namespace DesktopApps {

// Every desktop entry of the roots' data folders and the two Flatpak exports that this desktop's
// menu lists (shown in it, its TryExec and Exec programs there), one record per desktop-file id (a
// user's entry hides a system one), owners and versions filled in.
QList<ProgramInfo> scan(const ProgramsRoots &roots);
// One entry turned into a record, without its package.
ProgramInfo record(const DesktopEntry &entry, const ProgramsRoots &roots);

// The picture file of an entry's icon name in the hicolor theme or the pixmaps of the data
// folders (the nearest size at or above 48 pixels first); empty when there is none.
QString iconFile(const QString &iconName, const ProgramsRoots &roots);

// A Flatpak's deployed AppStream metadata, and the newest release it names.
std::optional<AppStream::Component> flatpakComponent(const ProgramInfo &app, const ProgramsRoots &roots);
std::optional<QString> flatpakVersion(const ProgramInfo &app, const ProgramsRoots &roots);
// Who made each desktop entry's application, by its path, as the installed AppStream metadata (a
// Flatpak's own first) names it; "" where none does. Bundles are left out.
QHash<QString, QString> developers(const QList<ProgramInfo> &apps, const ProgramsRoots &roots);

// What an application's size is measured on, and the file or folder whose modification date
// keys the size cache: a package's ".list", a Flatpak's deploy folder, a user's program folder;
// the application's own path otherwise.
QString sizeStamp(const ProgramInfo &app, const ProgramsRoots &roots);
// Bytes on disk: a package's regular files (each once), a Flatpak's deploy folder, a user's
// entry with its program's folder under the home, a bundle's folder.
std::optional<qint64> size(const ProgramInfo &app, const ProgramsRoots &roots,
                           const std::function<bool()> &isCancelled = {});
// The allocated bytes of the regular files among `paths` (under `root`), each inode once.
std::optional<qint64> filesSize(const QStringList &paths, const QString &root,
                                const std::function<bool()> &isCancelled = {});

// The Flatpak's remote as its title ("Flathub"), from the installation's refs and config.
std::optional<QString> flatpakRemote(const ProgramInfo &app, const ProgramsRoots &roots);
// Who vouches for the application: a package's archive (asks apt-cache, time-limited), a
// Flatpak's remote; absent for anything else.
std::optional<QString> signature(const ProgramInfo &app, const ProgramsRoots &roots);
} // namespace DesktopApps
