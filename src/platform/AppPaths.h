#pragma once

#include "platform/FileSystem.h"

#include <QString>
#include <QStringList>
#include <optional>

// Where the suite keeps its own files, by the freedesktop base-directory rules: settings in
// $XDG_CONFIG_HOME/tessaran, data (the context-menu document, templates) in
// $XDG_DATA_HOME/tessaran, caches in $XDG_CACHE_HOME/tessaran, the command socket and the
// session token in $XDG_RUNTIME_DIR/tessaran. A variable that is unset, empty or not an absolute
// path counts as unset, and the default under the home folder applies. Files that model other
// programs (Finder's or the window manager's domains, LaunchAgents, keyboard layouts) are not
// the suite's and stay where they are.
//
// `home` is the home folder the defaults hang from; empty means FileSystem::homeFolder().
namespace AppPaths {

// The suite's folder name in each base folder.
inline constexpr char folderName[] = "tessaran";

QString configHome(const QString &home = {}); // $XDG_CONFIG_HOME, else <home>/.config
QString dataHome(const QString &home = {});   // $XDG_DATA_HOME, else <home>/.local/share
QString cacheHome(const QString &home = {});  // $XDG_CACHE_HOME, else <home>/.cache

// "<base>/tessaran" of each; not created here.
QString configDir(const QString &home = {});
QString dataDir(const QString &home = {});
QString cacheDir(const QString &home = {});

// The runtime folder: "$XDG_RUNTIME_DIR/tessaran" when that variable names a folder that is
// usable (a real folder, not a link, owned by this user, mode 0700), else "tessaran-<uid>" in
// the temporary folder ($TMPDIR when absolute, else /tmp). Only the chosen path; see
// makeRuntimeDir.
QString runtimeDir();
// Creates runtimeDir() (see makePrivateFolder); the path when it is fit to hold a secret.
std::optional<QString> makeRuntimeDir(FileSystem::Error *error = nullptr);
// Creates `path` with mode 0700 if needed (its parent must exist) and checks it: a link,
// something other than a folder, or a folder of another user is refused (EPERM, ENOTDIR); a
// folder of ours that others may enter is narrowed to 0700.
std::optional<FileSystem::Error> makePrivateFolder(const QString &path);
// Whether `path` is a base runtime folder as the rules require it (see runtimeDir).
bool isPrivateFolder(const QString &path);
// Where a client (the extension, which its file manager may start with another environment)
// looks for the application's runtime folder, in order: runtimeDir(), then the session's
// standard one (/run/user/<uid>/tessaran) when that is usable, then the temporary folder's.
QStringList runtimeCandidates();

// The places of releases that kept everything under ~/Library.
QString legacyPreferencesDir(const QString &home = {}); // <home>/Library/Preferences
QString legacySupportDir(const QString &home = {});     // <home>/Library/Application Support/Tessaran
QString legacyCachesDir(const QString &home = {});      // <home>/Library/Caches/Tessaran

} // namespace AppPaths
