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

} // namespace AltTabMock
