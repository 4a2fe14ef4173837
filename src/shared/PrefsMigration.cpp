#include "shared/PrefsMigration.h"

#include "platform/Defaults.h"
#include "shared/AppIdentity.h"

namespace PrefsMigration {

bool shouldCopy(const QString &key)
{
    if (key.startsWith(QLatin1String("NS")) || key.startsWith(QLatin1String("Apple"))
        || key.startsWith(QLatin1String("com.apple.")))
        return false;
    return key != AppIdentity::migrationFlagKey;
}

std::optional<QVariantMap> plan(const std::optional<QVariantMap> &legacy, const QVariantMap &current)
{
    if (current.contains(AppIdentity::migrationFlagKey))
        return std::nullopt;
    QVariantMap result;
    if (legacy) {
        for (auto it = legacy->cbegin(); it != legacy->cend(); ++it) {
            if (!shouldCopy(it.key()) || current.contains(it.key()))
                continue;
            result.insert(it.key(), it.value());
        }
    }
    result.insert(AppIdentity::migrationFlagKey, true);
    return result;
}

void migrate(Defaults &defaults, const QString &legacyDomain)
{
    const QString id = AppIdentity::bundleID();
    if (id != AppIdentity::appBundleID)
        return;
    const QVariantMap current = defaults.persistentDomain(id).value_or(QVariantMap());
    if (current.contains(AppIdentity::migrationFlagKey))
        return;
    const auto pairs = plan(defaults.persistentDomain(legacyDomain), current);
    if (!pairs)
        return;
    // With no former settings the flag is all there is: every first run writes it, and should it
    // be lost, the next start finds nothing to copy and writes it again. Not waiting for the disk
    // there keeps that wait off the first window.
    if (pairs->size() == 1) {
        defaults.setValueUnsynced(AppIdentity::migrationFlagKey, true);
        return;
    }
    for (auto it = pairs->cbegin(); it != pairs->cend(); ++it)
        defaults.setValue(it.key(), it.value());
}

} // namespace PrefsMigration
