#include "snapping/WindowFit.h"

#include <algorithm>
#include <cmath>

namespace WindowFit {

QSizeF size(const QSizeF &visible, const QSizeF &ideal, const QSizeF &minimum)
{
    return {std::max(std::min(std::floor(visible.width() * fraction), ideal.width()), minimum.width()),
            std::max(std::min(std::floor(visible.height() * fraction), ideal.height()), minimum.height())};
}

QRectF fit(const QRectF &frame, const QRectF &visible, const QSizeF &minimum)
{
    const bool inside = frame.x() >= visible.x() && frame.y() >= visible.y() &&
                        frame.x() + frame.width() <= visible.x() + visible.width() &&
                        frame.y() + frame.height() <= visible.y() + visible.height();
    if (inside)
        return frame;
    const double width =
        std::max(std::min(std::floor(visible.width() * fraction), frame.width()), minimum.width());
    const double height =
        std::max(std::min(std::floor(visible.height() * fraction), frame.height()), minimum.height());
    const double midX = visible.x() + visible.width() * 0.5;
    const double midY = visible.y() + visible.height() * 0.5;
    return {std::round(midX - width * 0.5), std::round(midY - height * 0.5), width, height};
}

} // namespace WindowFit
