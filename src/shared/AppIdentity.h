#pragma once

#include <QString>

// Every identifier under which the product presents itself, in one place.
namespace AppIdentity {

inline const QString appBundleID = QStringLiteral("com.zelvantoria.quorrendel");
inline const QString finderExtensionID = QStringLiteral("com.zelvantoria.quorrendel.finder");
inline const QString urlScheme = QStringLiteral("quorrendel");
inline const QString logSubsystem = QStringLiteral("com.zelvantoria.quorrendel");
inline const QString envAgentLabel = QStringLiteral("com.zelvantoria.quorrendel.env");
inline const QString keyboardLayoutBundleID = QStringLiteral("com.zelvantoria.quorrendel.keyboardlayout.windows");
inline const QString productName = QStringLiteral("Tessaran");
inline const QString legacyDefaultsDomain = QStringLiteral("com.zelvantoria.tessaran.ornek");
inline const QString productSlug = QStringLiteral("tessaran");
inline const QString legacyEnvAgentLabel = QStringLiteral("com.tessaran.env");
inline const QString legacyKeyboardLayoutBundleID = QStringLiteral("com.zelvantoria.tessaran.keyboardlayout.windows");
inline const QString migrationFlagKey = QStringLiteral("legacyPrefsMigrated");

// The running bundle's identifier, read afresh; appBundleID when the bundle has none.
QString bundleID();

} // namespace AppIdentity
