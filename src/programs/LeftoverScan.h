#pragma once

#include "programs/LeftoverItem.h"
#include "programs/ProgramInfo.h"
#include "programs/ProgramsRoots.h"

#include <QSet>
#include <functional>
#include <optional>

// What an application left in the first level of the Library category folders and of the XDG
// folders of the home, decided from entry names alone (and, for the autostart entries and user
// services, from the program they start).
namespace LeftoverScan {

struct Category
{
    QString dir; // relative to a Library folder
    QString title;
    bool byName = false; // entries may also match by application name
};

struct Match
{
    bool certain = false;
    QString reason;
    bool operator==(const Match &) const = default;
};

// Lists a folder's entry names; absent when it cannot be read.
using Lister = std::function<std::optional<QStringList>(const QString &folder)>;

const QList<Category> &userCategories();
const QList<Category> &systemCategories();
const QSet<QString> &genericNames();

// The entry name without the first fitting suffix of ".plist", ".savedState", ".binarycookies".
QString stem(const QString &entry);

std::optional<Match> match(const QString &entry, const std::optional<QString> &bundleID,
                           const QStringList &names, const std::optional<QString> &teamID, bool byName,
                           bool groupContainers, const QSet<QString> &otherIDs);

// The XDG folders of the home an application keeps its own entry in: ".config", ".local/share",
// ".local/state", ".cache" and ".var/app" (dir relative to the home). Every one matches by name.
const QList<Category> &xdgCategories();
inline const QString kAutostartTitle = QStringLiteral("Başlangıç öğesi");
inline const QString kUserServiceTitle = QStringLiteral("Kullanıcı hizmeti");
inline const QString kIconTitle = QStringLiteral("Simge");
// Where the roots' XDG folders are: under the home for test roots, else as the environment says.
struct XdgFolder
{
    QString path;
    Category category;
};
QList<XdgFolder> xdgFolders(const ProgramsRoots &roots);
QString autostartFolder(const ProgramsRoots &roots);
QString userUnitFolder(const ProgramsRoots &roots);

// Entries of the desktop itself in those folders (lower case): never a program's leftover.
const QSet<QString> &desktopOwnNames();
bool isDesktopOwn(const QString &entry);

// The exact names an application owns, lower case: its desktop-file id without ".desktop" (and
// the id's last piece for a reverse-DNS id), its Flatpak id, package and program file name.
QSet<QString> ownerKeys(const ProgramInfo &app);

// An XDG entry: certain on one of the application's own keys, possible on its name; nothing for
// the desktop's own entries or for a key of another installed application (`otherKeys`).
std::optional<Match> matchXdg(const QString &entry, const ProgramInfo &app, const QSet<QString> &otherKeys);

// Whether the program a command starts (its first word) is the application's: the same file
// name as its program, or its program under the home.
bool startsProgram(const QString &program, const ProgramInfo &app);

// Reads an autostart entry's or a user service's program (first word of Exec / ExecStart).
std::optional<QString> autostartProgram(const QString &file);
std::optional<QString> unitProgram(const QString &file);

// What a program leaves in the system's folders (under roots.systemRoot), each needing an
// administrator: the configuration files dpkg keeps of its package (installed, or removed and not
// purged), then system autostart entries, systemd system units, and its folders in /var/lib,
// /var/cache and /var/log. Nothing an installed package owns is listed but its configuration.
inline const QString kPackageConfigTitle = QStringLiteral("Paket yapılandırması");
inline const QString kSystemAutostartTitle = QStringLiteral("Başlangıç öğesi (sistem)");
inline const QString kSystemServiceTitle = QStringLiteral("Sistem hizmeti");
QString systemAutostartFolder(const ProgramsRoots &roots);
QStringList systemUnitFolders(const ProgramsRoots &roots);
QList<XdgFolder> varFolders(const ProgramsRoots &roots);
// The folders whose first-level entries an administrator removal may move.
QStringList adminFolders(const ProgramsRoots &roots);
// Names the system's own services keep in /var: never a program's leftover.
bool isSystemOwn(const QString &entry);
QList<LeftoverItem> systemScan(const ProgramInfo &app, const ProgramsRoots &roots,
                               const QSet<QString> &otherKeys, const Lister &list);

// The icon files a user's own program put beside its entry (the hicolor theme and pixmaps of the
// data home), named by the entry's Icon key when that is one of the program's own names.
QStringList ownIcons(const ProgramInfo &app, const ProgramsRoots &roots, const QSet<QString> &otherKeys,
                     const Lister &list);

// User Library, the XDG folders, the autostart entries, user services and own icons, the system Library,
// then the system folders above; categories in table order, entries sorted.
QList<LeftoverItem> scan(const ProgramInfo &app, const std::optional<QString> &teamID,
                         const ProgramsRoots &roots, const QSet<QString> &installedIDs, const Lister &list,
                         const QSet<QString> &otherKeys = {});

} // namespace LeftoverScan
