#pragma once

#include "switcher/AltTabWindow.h"

#include <QHash>
#include <QImage>

// Nine invented windows with pictures drawn in code, for showing the panel without real windows.
namespace AltTabMock {

enum class Style { browser, document, terminal, finder, mail, recipe, pdf, calendar, music };

const QList<AltTabWindow> &windows();
const QHash<quint32, Style> &styles();
// One picture per sample window, drawn afresh.
QHash<quint32, QImage> thumbnails();
// A 640 x 400 picture of a window of that kind.
QImage thumbnail(Style style);
// The icon theme's icon for an application of that kind (text editor, terminal, …), 64 pixels;
// the generic application icon where the theme has none.
QImage icon(Style style);
// The sample windows' application icons, by the windows' process numbers.
QHash<qint32, QImage> icons();

} // namespace AltTabMock
