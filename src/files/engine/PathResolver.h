#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// One standard folder of the home folder: its usual name on disk, Turkish title, typed aliases and
// its key in the user's folder settings (UserDirs).
struct HomeFolderName
{
    QString dir;
    QString title;
    QStringList aliases;
    QString key;
};

// The standard home folders, in display order.
const QList<HomeFolderName> &homeFolderNames();

// Where a standard folder is: the user's folder settings when they name it (`userDirs`, as
// UserDirs reads them); without an entry, as xdg-user-dir answers: "Desktop" in the home folder
// for the desktop, the home folder itself for the others.
QString homeFolderPath(const HomeFolderName &row, const QString &home, const QMap<QString, QString> &userDirs);

// Turns what the user types into the address bar into an absolute path. Pure: nothing here
// looks at the disk.
namespace PathResolver {

// The folder a computer word ("bu bilgisayar", "this pc") opens when none is given: where
// removable media are mounted (Volumes::mediaFolder finds the user's own).
inline const QString defaultComputerFolder = QStringLiteral("/media");

// The normalized absolute path, or nullopt for empty text.
std::optional<QString> resolve(const QString &typed, const QString &home,
                               const QMap<QString, QString> &environment, const QString &current,
                               const QMap<QString, QString> &userDirs = {},
                               const QString &computerFolder = defaultComputerFolder);
// A standard folder name, a home word or a computer word; nullopt otherwise.
std::optional<QString> knownFolder(const QString &text, const QString &home,
                                   const QMap<QString, QString> &userDirs = {},
                                   const QString &computerFolder = defaultComputerFolder);
// %VAR%, $VAR and ${VAR}; HOME, USERPROFILE and HOMEPATH default to the home folder.
QString expandVariables(const QString &text, const QMap<QString, QString> &environment, const QString &home);
// "/" plus the components without empty, "." and ".." ones; lexical only.
QString normalize(const QString &path);

// The process environment as a map.
QMap<QString, QString> processEnvironment();

} // namespace PathResolver

struct Crumb
{
    QString title;
    QString path;

    bool operator==(const Crumb &) const = default;
};

namespace Breadcrumbs {

// From the outermost crumb to the folder itself; never empty.
QList<Crumb> crumbs(const QString &folder, const QString &home, const QString &rootName,
                    const QMap<QString, QString> &volumeNames, const QMap<QString, QString> &userDirs = {});
// The Turkish title of the standard folder that the home folder's entry `dir` is, else `dir`.
// Without folder settings for a row, its usual name counts.
QString localizedFolderName(const QString &dir, const QString &home = {},
                            const QMap<QString, QString> &userDirs = {});

} // namespace Breadcrumbs
