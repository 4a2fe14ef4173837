#pragma once

#include <QDir>
#include <QSize>
#include <QString>
#include <QWidget>

// Screenshots of windows, saved under the temporary folder's "tessaran-shots" for a person to look at.
namespace WindowShots {

// Where a screenshot called `name` is saved; the folder is made on the way.
inline QString path(const QString &name)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("tessaran-shots"));
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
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
