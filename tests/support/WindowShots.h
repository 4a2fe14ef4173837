#pragma once

#include "ShotsFolder.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

// Screenshots of windows, saved for a person to look at (ShotsFolder.h says where).
namespace WindowShots {

// The share of the image's pixels that differ from its most common colour (0 for an empty image).
inline double drawnShare(const QImage &image)
{
    if (image.isNull())
        return 0;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            ++counts[line[x]];
    }
    qint64 most = 0;
    for (const qint64 count : std::as_const(counts))
        most = std::max(most, count);
    const qint64 all = qint64(pixels.width()) * pixels.height();
    return double(all - most) / double(all);
}

// A picture worth looking at: drawn at `size` and not one flat colour (at least a thousandth of
// it differs from the background).
inline void expectDrawn(const QImage &image, QSize size, const QString &what)
{
    EXPECT_EQ(image.size(), size) << what.toStdString();
    EXPECT_GT(drawnShare(image), 0.001) << what.toStdString() << ": one flat colour";
}

// Shows `window` at `size`, settled: the offscreen screen fits a window as it appears, so it is
// sized again after each of two passes of `settle`.
template <typename Settle> void showSettled(QWidget &window, QSize size, Settle settle)
{
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(size);
    window.show();
    for (int pass = 0; pass < 2; ++pass) {
        settle();
        window.resize(size);
    }
}

} // namespace WindowShots
