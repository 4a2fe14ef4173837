#pragma once

#include <QString>
#include <optional>

// The program's version text, worked out once: the bundle's short version string, else the
// trimmed file "VERSION" beside the executable, else "?".
QString appVersion();

namespace AppVersion {
// The rule itself, for a bundle version (if any) and an executable path.
QString compute(const std::optional<QString> &bundleShortVersion, const QString &executablePath);
} // namespace AppVersion
