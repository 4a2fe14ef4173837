#pragma once

#include "permissions/TCCEntry.h"

#include <QList>
#include <QString>
#include <optional>

// Health of one of the program's own permissions. Stale: the privacy database still holds a
// grant made for an older build, which the system no longer honours for this one.
enum class PermHealth
{
    ok,
    missing,
    stale
};

// The pure decisions behind the permission health.
namespace PermHealthLogic {

// trusted: the system's trust answer; probe: whether a probe event tap could be made (none when
// not tried); record: whether the databases grant the permission (none when they hold no row).
PermHealth health(std::optional<bool> record, bool trusted, std::optional<bool> probe);
// Rows of that client and service without an indirect object: none when there are none, else
// whether one of them is allowed or limited.
std::optional<bool> record(const QList<TCCEntry> &entries, const QString &client, const QString &service);

// The word of the diagnostic line: "ok", "yok", "eski_surum".
QString word(PermHealth health);

struct Diagnosis
{
    PermHealth accessibility = PermHealth::missing;
    PermHealth screenCapture = PermHealth::missing;
    bool trusted = false;
    bool screenGranted = false;
    std::optional<bool> probe;
    bool readable = false;
    std::optional<bool> recordAccessibility;
    std::optional<bool> recordScreen;
};
// The eight key=value pairs of the diagnostic line, separated by blanks.
QString diagnosticLine(const Diagnosis &diagnosis);

} // namespace PermHealthLogic
