#pragma once

#include "contextmenu/FinderExtensionState.h"

#include <QString>
#include <optional>

// The plug-in registry's tool ("pluginkit" in ToolPaths) and the extension bundle inside the
// running application. The tool calls block: run them off the main thread.
namespace FinderExtensionRegistry {

// "Contents/PlugIns/TessaranFinder.appex" inside the application bundle.
inline const QString bundleRelativePath = QStringLiteral("Contents/PlugIns/TessaranFinder.appex");

// The first line of the registry's answer that mentions the identifier decides: "+" after
// trimming blanks and tabs means enabled, anything else disabled; no such line, not registered.
FinderExtensionState stateFromRegistryOutput(const QString &output, const QString &extensionID);

// Asks the registry ("-m", "-i", identifier). A tool that cannot start reads as not registered.
FinderExtensionState query(const QString &extensionID);
// Registers the bundle ("-a", path); the output is not looked at.
void registerBundle(const QString &bundlePath);

// The extension bundle of the running application, when it exists on disk.
std::optional<QString> bundlePath();

// The system's screen for switching extensions on. There is none here: the request is logged
// and counted.
void showManagementInterface();
int managementInterfaceRequests();

} // namespace FinderExtensionRegistry
