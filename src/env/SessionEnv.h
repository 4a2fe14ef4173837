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

// The user's environment.d files ("*.conf", regular files and links to them) in the order the
// manager reads them: by name.
QStringList files(const QString &home);

// The lines of `systemctl --user show-environment`; "$'…'" values are unquoted.
QMap<QString, QString> parseShowEnvironment(const QString &output);

struct Reading
{
    QMap<QString, QString> variables;
    bool managerAnswered = false;
};

// What the next program started from the desktop sees: the running manager's environment when
// one answers (it applied the files when it started), with the names only the files set since
// added; without a manager, the files alone over HOME.
Reading read(const QString &home, const QString &systemctl, double timeout);

} // namespace SessionEnv
