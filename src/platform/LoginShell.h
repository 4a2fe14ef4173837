#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The account's own login shell, started the way a new terminal would start it but with a clean,
// known environment. The environment page, the SDK probe and the system checks all start it
// through here, so they all see the same shell and the same start files.
namespace LoginShell {

// The name a shell path ends in is one of the POSIX shells this can start as a login shell
// (sh, bash, zsh, dash, ksh, mksh, yash …).
bool isPosix(const QString &shellPath);

// The shell to start: the account's shell from the password database when it is a POSIX shell,
// else zsh (the tool table's) when it is there, else /bin/sh. A csh, fish or nologin account
// still gets its profile-reading shell this way.
QString program();

// The account's name in the password database for the real user (what USER and LOGNAME hold).
QString accountName();

// "-l", "-i", "-c" and the command: a login shell that also reads the interactive start files.
QStringList arguments(const QString &command);

// The whole environment of the shell, nothing inherited but the session's locale:
//   HOME     `home`
//   USER, LOGNAME   accountName()
//   SHELL    the account's shell as the password database names it (`shell` when it has none)
//   PATH     /usr/bin:/bin:/usr/sbin:/sbin (what the shell's start files build on)
//   TERM     dumb
//   LANG     the session's LANG, else C.UTF-8, so values read the way a terminal reads them
//   ZDOTDIR  `home`, only with `substituteHome`, so a stand-in home's zsh files are read in
//            place of the real user's
QMap<QString, QString> environment(const QString &shell, const QString &home, bool substituteHome);

} // namespace LoginShell
