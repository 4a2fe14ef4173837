#include "switcher/AltTabLayout.h"

#include <algorithm>
#include <cmath>

namespace AltTabLayout {

QSizeF cardSize(AltTabPreviewSize size, bool iconsOnly)
{
    if (iconsOnly)
        return {112, 118};
    switch (size) {
    case AltTabPreviewSize::small:
        return {168, 138};
    case AltTabPreviewSize::medium:
        return {224, 176};
    case AltTabPreviewSize::large:
        return {300, 228};
    }
    return {224, 176};
}

QSizeF thumbnailSize(AltTabPreviewSize size)
{
    switch (size) {
    case AltTabPreviewSize::small:
        return {152, 92};
    case AltTabPreviewSize::medium:
        return {208, 130};
    case AltTabPreviewSize::large:
        return {284, 182};
    }
    return {208, 130};
}

qint64 columns(qint64 count, double cardWidth, double maxWidth)
{
    if (count < 1)
        return 1;
    const double n = std::trunc((maxWidth - 2 * margin + spacing) / (cardWidth + spacing));
    qint64 result = std::isfinite(n) ? qint64(n) : 1;
    result = std::max<qint64>(result, 1);
    return std::min(result, count);
}

QSizeF fit(const QSizeF &size, const QSizeF &box)
{
    const double w = size.width();
    const double h = size.height();
    if (!(w > 0 && h > 0))
        return box;
    const double s = std::min({box.width() / w, box.height() / h, 1.0});
    return {std::round(w * s), std::round(h * s)};
}

} // namespace AltTabLayout
