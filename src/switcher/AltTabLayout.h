#pragma once

#include "switcher/AltTabWindow.h"

#include <QSizeF>

// Card and thumbnail sizes, the number of columns, and the aspect fit of thumbnails.
namespace AltTabLayout {

constexpr double spacing = 10;
constexpr double margin = 18;

QSizeF cardSize(AltTabPreviewSize size, bool iconsOnly);
QSizeF thumbnailSize(AltTabPreviewSize size);
qint64 columns(qint64 count, double cardWidth, double maxWidth);
// Scales `size` down (never up) to fit `box`, rounded; the box itself for an empty size.
QSizeF fit(const QSizeF &size, const QSizeF &box);

} // namespace AltTabLayout
