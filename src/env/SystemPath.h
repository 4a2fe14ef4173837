#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The PATH a login on this system starts with, read from the files that build it, in their order,
// each folder with the file that put it there. The files are read as text and never run: the
// assignments to PATH are followed, "$PATH" inside them keeps what came before, and a test on the
// user id ("$(id -u)" against 0) picks its branch. Other tests are not guessed at: what they
// guard is left out.
namespace SystemPath {

struct Entry
{
    QString folder;
    QString source; // the file, as an absolute path on the real system ("/etc/profile")
    bool operator==(const Entry &) const = default;
};

// The product's own system-wide file, sourced by every login shell through /etc/profile.
inline const QString ownFile = QStringLiteral("/etc/profile.d/tessaran.sh");

enum class Shell
{
    sh,  // sh, bash, dash, ksh: /etc/profile and what it sources
    zsh, // /etc/zsh/zshenv and zprofile (or /etc/zshenv and /etc/zprofile)
};
Shell shellFor(const QString &program);

struct Reading
{
    bool root = false; // evaluating for user id 0
    QString home;      // what "$HOME" stands for
    // The text of a system file given by its absolute path, or nullopt when it is missing or
    // unreadable; the caller maps it under its system root and reads it boundedly.
    std::function<std::optional<QString>(const QString &)> read;
    // The names in a folder (no hidden ones), sorted; for /etc/profile.d.
    std::function<QStringList(const QString &)> list;
};

// The value of PATH in a pam_env file (/etc/environment): "PATH=…", quotes allowed.
std::optional<QString> environmentFilePath(const QString &text);
// ENV_PATH (or ENV_SUPATH for root) of /etc/login.defs, without its "PATH=".
std::optional<QString> loginDefsPath(const QString &text, bool root);

// Follows one shell file's PATH assignments over `entries`. `sourced` is called where the file
// sources /etc/profile or loops over /etc/profile.d/*.sh, to follow those in place.
void followShellText(const QString &text, const QString &source, QList<Entry> &entries, const Reading &reading,
                     const std::function<void(const QString &)> &sourced);

// The whole login PATH for the shell: login.defs, then /etc/environment, then the shell's files.
QList<Entry> login(Shell shell, const Reading &reading);

// The folders of the product's own file, in the order a login ends up with them.
QStringList ownFolders(const QString &text, const QString &home);

} // namespace SystemPath
