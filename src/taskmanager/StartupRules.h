#pragma once

#include "taskmanager/StartupItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the store measured of an item's running process; all three absent when reading it failed.
struct StartupMetrics
{
    std::optional<quint64> resident;  // bytes
    std::optional<double> cpuSeconds; // user plus system
    std::optional<double> uptime;     // seconds since the process started

    bool operator==(const StartupMetrics &other) const = default;
};

// How much an item costs the machine, and the sentence that says why.
namespace StartupImpactEstimate {

StartupImpact impact(StartupState state, bool runAtLoad, bool keepAlive, const StartupMetrics &metrics);
// `atBoot`: what loads it is the machine's start ("açılışta başlar"), not a login.
QString detail(const StartupMetrics &metrics, bool runAtLoad, bool keepAlive, bool atBoot = false);
QString memoryText(quint64 bytes);
QString percentText(double percent);

} // namespace StartupImpactEstimate

// The launchctl lines that switch one of the user's own agents, only ever in its gui domain.
namespace StartupCommands {

using CommandLine = QStringList;

// A label that can stand as the last part of a launchd target: not empty, and no "/", white space
// or control character, so that it can name no other domain or service ("gui/501/a/../../x").
bool labelUsable(const QString &label);
extern const QString invalidLabelText; // "Geçersiz etiket."

// "gui/<uid>": the user's launchd domain.
QString guiDomain(quint32 uid);
// Nothing for a label that labelUsable refuses.
QList<CommandLine> disable(const QString &label, quint32 uid);
QList<CommandLine> enable(const QString &label, const QString &plistPath, quint32 uid);
// The systemctl lines that switch one of the user's own systemd units, in his user manager only:
// off (and stopped), or unmasked when masked, then on (and started). Without `now` only the links
// change (no manager runs to start or stop it).
extern const QString kSystemctl; // "/usr/bin/systemctl"
QList<CommandLine> unitDisable(const QString &unit, bool now = true);
QList<CommandLine> unitEnable(const QString &unit, bool masked, bool now = true);

// One line per command, the tool's name (the file name of its first word) then the shell-quoted
// words; no final line feed.
QString describe(const QList<CommandLine> &lines);
// 0, or the statuses launchctl uses for "already so": bootout 3 and 113, bootstrap 17 and 37.
// Bootstrap's 5 is a generic failure and is not success here: the caller may still count it
// when the gui domain lists the label afterwards (isGenericBootstrapFailure tells it when).
bool succeeded(const CommandLine &line, int status);
bool isGenericBootstrapFailure(const CommandLine &line, int status);

} // namespace StartupCommands

namespace StartupFormat {

// "com.acme.Sync.Agent" -> "Sync Agent": the reverse-DNS head dropped when it is one of the
// usual ones and three or more pieces are there.
QString friendlyName(const QString &label);

} // namespace StartupFormat
