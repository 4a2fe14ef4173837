#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// Symbol names as the pages use them ("folder", "hand.raised", ...) mapped to the symbolic
// icons of the installed Adwaita theme, tinted to the colour asked for. A few symbols the theme
// lacks, and every name missing from the table, are drawn here instead.
namespace Symbols {

// The theme icon behind a symbol ("folder" -> "folder-symbolic"); empty when it is drawn here.
QString themeName(const QString &symbol);
// True when `symbol` has a picture: an installed theme file or one drawn here (not the
// placeholder square of an unknown name).
bool hasPicture(const QString &symbol);
// Every symbol the table knows (theme-backed and drawn).
QStringList knownSymbols();
// Path of the theme file used for `symbol` at `pixels`; empty when none is installed.
QString themeFile(const QString &symbol, int pixels);

// The symbol in `color`, `points` tall, for a device pixel ratio.
QPixmap pixmap(const QString &symbol, const QColor &color, qreal points, qreal devicePixelRatio = 1.0);
// With a valid `selected`, a selected row draws the symbol in that colour (a tint equal to the
// selection's own would vanish on it).
QIcon icon(const QString &symbol, const QColor &color, qreal points = 16, const QColor &selected = QColor());

// Where the theme is searched ("<data dir>/icons/Adwaita"); replaceable for tests.
QString themeRoot();
void setThemeRoot(const QString &path);

} // namespace Symbols
