#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

class Defaults;

// Copies the user's preferences once from the former defaults domain into the current one.
namespace PrefsMigration {

// `defaults` is the application's own domain; the former domain is read from the same folder.
void migrate(Defaults &defaults, const QString &legacyDomain);

// The pairs to write, or nullopt when nothing is to be done.
std::optional<QVariantMap> plan(const std::optional<QVariantMap> &legacy, const QVariantMap &current);

bool shouldCopy(const QString &key);

} // namespace PrefsMigration
