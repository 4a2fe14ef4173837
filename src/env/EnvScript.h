#pragma once

#include "env/EnvConfig.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Every text the module generates from the document: env.sh, the profile block, backup names,
// the session's environment.d file and the user manager's commands, and the administrator command
// for the system PATH file. Pure functions: nothing here touches the disk or starts a process.
namespace EnvScript {

using Command = QStringList; // an argument vector; the first word is the tool's name

extern const QString beginMarker;
extern const QString endMarker;
extern const QString sourceLine;
extern const QStringList defaultSystemPath;

// The three lines of the block, without a final line feed.
QString block();

QString envSh(const EnvConfig &config);
// The lines that put these folders in front of PATH, first entry first, each only once however
// often they are sourced; none for no folder.
QStringList pathBlock(const QStringList &entries);

// The markers count only as whole lines (blanks, tabs and a CR at the line's end aside). A block
// is well formed when the text holds exactly one begin line and one end line, in that order;
// anything else is broken, and the two transforms below hand a broken text back unchanged, since
// cutting at a lone or misplaced marker would drop the user's own lines.
enum class BlockState
{
    none,
    wellFormed,
    broken,
};
BlockState blockState(const QString &profile);

bool hasBlock(const QString &profile);
QString withBlock(const QString &profile);
QString withoutBlock(const QString &profile);

QString backupName(const QString &fileName, const QDateTime &date);

// The user manager's commands that give programs started from the desktop the document now:
// one "systemctl --user set-environment NAME=value" per variable the environment.d file carries,
// "unset-environment NAME" for an empty value (the file drops it, as systemd's generator does), PATH
// as the document's folders before `sessionPath` (the manager's PATH now).
QList<Command> sessionCommands(const EnvConfig &config, const QString &home, const QString &sessionPath);
// "systemctl --user unset-environment NAME" for each name no longer in the document.
QList<Command> unsetCommands(const QStringList &oldNames, const QStringList &newNames);
QString commandVerb(const Command &command); // "set-environment", "unset-environment"
QString commandName(const Command &command); // the variable's name, never its value
// The commands as one line of sh, for showing.
QString commandScript(const QList<Command> &commands);

// The user's environment.d file: programs started from the desktop get these variables at the
// next login (or at once through the user manager).
struct EnvironmentConf
{
    QString text;
    // What that format cannot carry as written ("$" is always expanded there, a line break ends
    // the value, an empty value is refused): each name, or "PATH: <folder>", left out of `text`.
    QStringList leftOut;
};
EnvironmentConf environmentConf(const EnvConfig &config, const QString &home);

// The administrator command that writes the system-wide file /etc/profile.d/tessaran.sh (removes
// it for no folder), in the administrator-script form; nullopt when a folder holds a line break.
std::optional<QString> systemPathCommand(const QStringList &folders);

} // namespace EnvScript
