#pragma once

#include "env/EnvConfig.h"
#include "sdk/SdkInstall.h"

#include <optional>
#include <utility>

// Default versions as the environment configuration expresses them, the install sources' own
// commands for the same, and per-folder version files. Pure rules.
namespace SdkDefault {

std::optional<SdkInstall> current(SdkLanguage lang, const QList<SdkInstall> &installs,
                                  const EnvConfig &config, const QString &home);
// None clears the language's default.
EnvConfig applying(const std::optional<SdkInstall> &install, SdkLanguage lang,
                   const QList<SdkInstall> &installs, EnvConfig config, const QString &home);
// Shown and copied, never run; names and versions are quoted as one shell word each.
// The source's own command for the same default, shown and copied, never run. A JDK of the
// distribution's packages is the system's default through its alternatives (an administrator's).
std::optional<QString> command(const SdkInstall &install);
// What the row says before that command.
QString commandLead(const SdkInstall &install);
std::pair<QString, QString> versionFile(const SdkInstall &install);
// An existing global.json with only "sdk"."version" set to `version` (the member added when
// missing); every other byte stays where it was. Nullopt when the text is not a JSON object.
std::optional<QByteArray> withSdkVersion(const QByteArray &document, const QString &version);

} // namespace SdkDefault
