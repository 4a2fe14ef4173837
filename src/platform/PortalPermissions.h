#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The desktop's permission store: the session bus service that keeps, per table and resource,
// which sandboxed application may use the camera, the location, notifications and so on
// (org.freedesktop.impl.portal.PermissionStore, served by xdg-permission-store). Every call opens
// a connection of its own to the session bus named in the environment at that moment (a run of
// calls shares it), so that callers on any thread, and tests with a private bus, need nothing set up.
namespace PortalPermissions {

inline const QString service = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");

// One application's answer for one resource of one table.
struct Grant
{
    QString table;
    QString id;  // the resource within the table ("camera", "location" …)
    QString app; // the application id; empty for unsandboxed programs
    QStringList values;
    bool operator==(const Grant &) const = default;
};

struct ReadResult
{
    QList<Grant> grants;
    // Resources listed by the store but not looked up, past the read's limit: what the grants
    // leave out, so that a partial list never passes for the whole one.
    qsizetype notShown = 0;
    // Why nothing could be read: no bus, or no store on it. Tables that fail alone are skipped.
    std::optional<QString> error;
};

// Resources one read looks up at most: any program of the user can fill the store.
inline constexpr qsizetype maxResources = 4096;
// Resources one pass of an application's removal looks up at most.
inline constexpr qsizetype maxScannedForRemoval = 16 * maxResources;

// The tables the desktop's portals write, in the order they are read.
const QStringList &knownTables();
// The known tables plus those the store keeps files for under the data folder.
QStringList tables(const QString &dataHome);

// Whether the session bus has the store running or can start it. Cheap: one bus round trip.
bool available();
// Every grant of the given tables, up to `limit` resources; blocking, with a time-out per call.
ReadResult read(const QStringList &tables, qsizetype limit = maxResources);
// Removes one application's answer for one resource; the error text when the store refused it.
std::optional<QString> removeGrant(const QString &table, const QString &id, const QString &app);
// Removes every answer of one application in the given tables, over one connection, and looks
// again until a look finds none left; the error text when some could not be removed or the
// store holds more resources than one look may cover. Blocking.
std::optional<QString> removeApp(const QString &app, const QStringList &tables);

// An application id as sandboxes give them: two or more dot-separated elements of ASCII letters,
// digits, "_" and "-", none empty nor starting with a digit, at most 255 characters. The empty
// id is the store's own name for programs outside a sandbox and is accepted too.
bool isValidAppID(const QString &app);
// A table or resource name the store can hold: ASCII letters, digits, ".", "_" and "-", not
// starting with "-" or ".", at most 255 characters.
bool isValidKey(const QString &key);

} // namespace PortalPermissions
