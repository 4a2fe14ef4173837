#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The environment programs started from the desktop get: the systemd user manager's, which it
// builds at login from ~/.config/environment.d/*.conf. Those files hold "NAME=value" lines with
// "$NAME", "${NAME}", "${NAME:-default}" and "${NAME:+alternate}" expanded against what came
// before; nothing else of a shell.
namespace SessionEnv {

// The value with its references to `known` expanded; an unknown name stands for "".
QString expand(const QString &value, const QMap<QString, QString> &known);

// One file's assignments applied over `env`, in order.
void apply(const QString &text, QMap<QString, QString> &env);

// The environment.d files ("*.conf", regular files and links to them) the manager's generator
// reads: the user's, then (with `system`) /etc, /run, /usr/local/lib and /usr/lib (under the
// system root), a name in an earlier folder hiding the same name in a later one, all in the order
// of their names.
QStringList files(const QString &home, bool system = true);

// The lines of `systemctl --user show-environment`; "$'…'" values are unquoted.
QMap<QString, QString> parseShowEnvironment(const QString &output);

struct Reading
{
    QMap<QString, QString> variables;
    bool managerAnswered = false;
};

// What the next program started from the desktop sees: the running manager's environment when
// one answers (it applied the files when it started), with the names only the user's files set
// since added; without a manager, the files alone over HOME, the system's folders included.
Reading read(const QString &home, const QString &systemctl, double timeout);

} // namespace SessionEnv
