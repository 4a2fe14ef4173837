#pragma once

#include "permissions/TCCEntry.h"
#include "permissions/TCCServiceInfo.h"
#include "platform/PortalPermissions.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// The desktop's permission store seen as privacy rows: its tables become the services of the
// catalog where they mean the same (the camera, the microphone, screenshots, the location) and
// keep the store's own name ("devices/speakers", "notifications/notification") otherwise. Resets
// are named as flatpak's permission commands, which do the same, and run over the bus.
namespace PortalEntries {

QString serviceFor(const QString &table, const QString &id);
// The table and resource behind a service; none for a service the store has no table for.
std::optional<QPair<QString, QString>> keyFor(const QString &service);
// The catalog's services that this desktop's store keeps, in catalog order.
const QStringList &keptServices();

TCCAuth authFor(const QString &table, const QStringList &values);
// The location portal's accuracy in words ("tam konum", "şehir düzeyinde" …); none for a value
// it does not write.
std::optional<QString> accuracyText(const QString &accuracy);
// One row per grant of a sandboxed application; grants of unchecked ids are left out.
QList<TCCEntry> fromGrants(const QList<PortalPermissions::Grant> &grants);

// flatpak permission-remove <table> <id> <app>
std::optional<QStringList> resetArguments(const TCCEntry &entry);
// flatpak permission-reset <app>
std::optional<QStringList> resetAllArguments(const QString &app);
bool isResetCommand(const QStringList &argv);
// Does what the command says through the store; the error text when it failed. Blocking.
std::optional<QString> run(const QStringList &argv, const QString &dataHome);

} // namespace PortalEntries
