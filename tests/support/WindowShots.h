#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QSize>
#include <QString>
#include <QWidget>

// Screenshots of windows, saved under the temporary folder's "tessaran-shots" for a person to look at.
namespace WindowShots {

// Where a screenshot called `name` is saved; the folder is made on the way. TESSARAN_SHOTS names
// another folder, so that runs side by side keep their pictures apart.
inline QString path(const QString &name)
{
    const QString dir = qEnvironmentVariableIsEmpty("TESSARAN_SHOTS")
                            ? QDir::temp().filePath(QStringLiteral("tessaran-shots"))
                            : qEnvironmentVariable("TESSARAN_SHOTS");
    QDir().mkpath(dir);
    // The X11 run of a test keeps its pictures beside the offscreen ones.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    return dir + QLatin1Char('/') + (x11 ? QStringLiteral("x11-") : QString()) + name;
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
