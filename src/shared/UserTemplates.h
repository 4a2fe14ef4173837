#pragma once

#include "platform/FileSystem.h"
#include "shared/NewFileError.h"

#include <QList>
#include <QString>

#include <optional>

// One of the user's own templates: a file or folder in the Templates folder.
struct UserTemplate
{
    QString fileName;

    QString id() const { return fileName; }
    QString title() const;              // the stem
    std::optional<QString> ext() const; // the extension, if any
    bool operator==(const UserTemplate &other) const { return fileName == other.fileName; }
};

namespace UserTemplates {

// A "new" command's type for a template: one of ours, or one of the desktop's folder.
inline const QString commandPrefix = QStringLiteral("template:");
inline const QString desktopCommandPrefix = QStringLiteral("desktop-template:");

// "Templates" in the suite's data folder of `home`; not created here.
QString directory(const QString &home);
// The desktop's own templates folder (`xdg-user-dir TEMPLATES`), which the user fills for the file
// managers' "new document" menus and whose files are offered beside ours; nullopt when there is
// none (not set, or set to the home itself, which is how that file switches a folder off).
std::optional<QString> desktopDirectory(const QString &home);

// The templates, sorted the Turkish way (case-insensitive, digits by value); dot-files left out.
// Empty when the folder is missing or unreadable.
QList<UserTemplate> list(const QString &folder);

// True for a name the listing could return: one plain name, not empty, no "/", no NUL, not "."
// or "..", not starting with ".". Names from commands are checked with it before any use.
bool isPlainName(const QString &fileName);

struct Imported
{
    QString fileName; // the name given to the copy
    std::optional<FileSystem::Error> error;
};
// Copies a file into the Templates folder (created if needed) under a free name.
Imported add(const QString &source, const QString &folder);

// The file name for a template renamed to `title`, keeping the current extension; nullopt when
// the title is refused (empty, "/", ":", or a leading ".").
std::optional<QString> newFileName(const QString &title, const QString &replacing);

// Copies the template named `fileName` from `templates` into `targetFolder` under a free name.
NewFileResult instantiate(const QString &fileName, const QString &targetFolder, const QString &templates);

} // namespace UserTemplates
