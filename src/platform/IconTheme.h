#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

// The desktop's freedesktop icon themes (Adwaita, from the Debian package both README commands
// install, hicolor, the desktop's own) and the pictures other programs name: where they live, and
// the one reader of their files.
namespace IconTheme {

// The installed theme's folder (Adwaita); empty when it is not installed.
QString root();

// The file `fileName` in the theme under `root`, from the smallest size folder ("48x48") at or
// above `pixels`, else from the largest; empty when no size has it.
QString findFile(const QString &root, const QString &fileName, int pixels);

// What the one reader takes: bytes of a file, and pixels a side of a picture that is not drawn.
inline constexpr qint64 pictureFileLimit = 4 * 1024 * 1024;
inline constexpr int pictureSideLimit = 4096;

// A picture from a file another program or a theme placed (PNG, SVG, XPM …), at most `pixels`
// square: an SVG is drawn at that size, a larger picture scaled down as it is read. Only a regular
// file is read, opened without waiting and up to the limits above; null for anything else. Every
// picture of another program's entry or of a theme is read here.
QImage readPicture(const QString &file, int pixels);

// The file of the icon `name` at about `pixels`: an absolute path as it is; a theme name looked up
// as the desktop looks it up (the desktop's theme and the ones it inherits, then root()'s, then
// hicolor; the user's folders before the system's; the nearest size; PNG, SVG where Qt draws it,
// XPM), then in the data folders' "pixmaps". Only regular files within pictureFileLimit count.
// Empty when none has it.
QString lookup(const QString &name, int pixels);

// The icon `name` (as lookup takes it), `pixels` square, read by readPicture; null when none is
// found. Kept for the process.
QImage image(const QString &name, int pixels);

// The icon `name` for views, drawn through image() at each size a view asks for; null when
// lookup finds no file for it.
QIcon icon(const QString &name);

// The icon of the first of `names` lookup finds a file for, as icon() gives it; null when none.
QIcon firstIcon(const QStringList &names);

// Whether Qt's own theme loader, asked for any of `names`, would meet a file: one of them of any
// kind (a FIFO, a device, a file over the limit as well as a picture) in the process's theme, what
// it inherits or hicolor, or loose in an icon or "pixmaps" folder; or a theme index that is no
// regular file within its limit. Qt opens what it meets as it is: it may look only where this is
// false.
bool qtLoaderMeetsAFile(const QStringList &names);

// Makes the theme the process's icon theme (for the icons Qt's own widgets look up by name) when
// the platform gives none that has a folder icon, as a bare X session or the offscreen platform
// do. Call once the GUI application exists.
void installForProcess();

// The generic application icon ("application-x-executable"), for applications without their own.
inline const char *const genericApplication = "application-x-executable";

} // namespace IconTheme
