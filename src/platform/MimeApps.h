#pragma once

#include "platform/DesktopEntry.h"

#include <QList>
#include <QString>
#include <optional>

// Which installed applications open a MIME type, from the desktop entries and the association
// files: "mimeapps.list" (Added/Removed Associations, Default Applications) in the configuration
// folders, then in every "applications" data folder, and each data folder's "mimeinfo.cache" and
// desktop files. Only usable entries (DesktopEntry::isUsable) are returned.
namespace MimeApps {

// The applications associated with the type, most preferred first: an association added in a
// folder comes before those of later folders; a removal hides the application from the same and
// later folders. Applications of the type's parent types (text/plain for a C source) follow.
QList<DesktopEntry> applications(const QString &mimeType, const XdgDirs &dirs);
// The default application: the first usable entry named under "Default Applications" in the
// association files in their order (desktop-specific files first at each level), else the most
// preferred associated application, else the default of a parent type.
std::optional<DesktopEntry> defaultApplication(const QString &mimeType, const XdgDirs &dirs);

} // namespace MimeApps
