#pragma once

#include <QString>

// Where the extension lives inside the application bundle.
namespace FinderExtensionRegistry {

// "Contents/PlugIns/TessaranFinder.appex" inside the application bundle.
inline const QString bundleRelativePath = QStringLiteral("Contents/PlugIns/TessaranFinder.appex");

} // namespace FinderExtensionRegistry
