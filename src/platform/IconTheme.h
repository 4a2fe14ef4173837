#pragma once

#include <QImage>
#include <QString>

// The installed freedesktop icon theme (Adwaita, from the Debian package both README commands
// install): where it lives and its pictures by name, in the size closest to a request.
namespace IconTheme {

// The theme's folder; empty when it is not installed.
QString root();

// The file `fileName` in the theme under `root`, from the smallest size folder ("48x48") at or
// above `pixels`, else from the largest; empty when no size has it.
QString findFile(const QString &root, const QString &fileName, int pixels);

// A full-colour icon of the theme, `pixels` square; null when the theme lacks it.
QImage image(const QString &name, int pixels);

// Makes the theme the process's icon theme (for QIcon::fromTheme: file types, folders,
// applications) when the platform gives none that has a folder icon, as a bare X session or the
// offscreen platform do. Call once the GUI application exists.
void installForProcess();

// The generic application icon ("application-x-executable"), for applications without their own.
inline const char *const genericApplication = "application-x-executable";

} // namespace IconTheme
