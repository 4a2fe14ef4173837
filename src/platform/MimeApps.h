#pragma once

#include "platform/DesktopEntry.h"

#include <QHash>
#include <QList>
#include <QSet>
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

// The same answers for many types in a row: each association file is read once and each entry
// found and checked once, for as long as the resolver lives (the files are taken as unchanged
// meanwhile).
class Resolver
{
public:
    explicit Resolver(XdgDirs dirs) : m_dirs(std::move(dirs)) {}
    QList<DesktopEntry> applications(const QString &mimeType);
    std::optional<DesktopEntry> defaultApplication(const QString &mimeType);

    // One association file's groups: group -> type -> desktop IDs.
    using Groups = QHash<QString, QHash<QString, QStringList>>;

private:
    const Groups &list(const QString &path);
    const std::optional<DesktopEntry> &usable(const QString &id);
    QStringList associatedIds(const QString &type);
    QList<DesktopEntry> usableOf(const QStringList &ids, QSet<QString> &seen);

    XdgDirs m_dirs;
    QHash<QString, Groups> m_lists;
    QHash<QString, std::optional<DesktopEntry>> m_usable;
};

} // namespace MimeApps
