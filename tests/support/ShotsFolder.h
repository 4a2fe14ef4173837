#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QString>

// Screenshots of windows, saved under the temporary folder's "tessaran-shots" for a person to look
// at: each run in a folder of its own, so that runs side by side or one after another never mix
// or overwrite their pictures.
namespace WindowShots {

// This run's folder, made on first use: TESSARAN_SHOTS when it names one, else a folder of its
// own under the temporary folder's "tessaran-shots".
inline QString folder()
{
    static const QString dir = [] {
        const QString made =
            qEnvironmentVariableIsEmpty("TESSARAN_SHOTS")
                ? QDir::temp().filePath(
                      QStringLiteral("tessaran-shots/%1-%2")
                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                          .arg(QCoreApplication::applicationPid()))
                : qEnvironmentVariable("TESSARAN_SHOTS");
        QDir().mkpath(made);
        return made;
    }();
    return dir;
}

// Where a screenshot called `name` is saved. The X11 run of a test keeps its pictures beside the
// offscreen ones.
inline QString path(const QString &name)
{
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    return folder() + QLatin1Char('/') + (x11 ? QStringLiteral("x11-") : QString()) + name;
}

} // namespace WindowShots
