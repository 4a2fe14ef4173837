#include "platform/SystemSettings.h"

#include "platform/Log.h"

#include <QMutex>

namespace {
QMutex g_settingsMutex;
QStringList g_openedSettings;
} // namespace

namespace SystemSettings {

void open(const QString &url)
{
    {
        QMutexLocker lock(&g_settingsMutex);
        g_openedSettings.append(url);
    }
    Log::info(QStringLiteral("settings"), QStringLiteral("Sistem Ayarları isteniyor: ") + url);
}

QStringList openedURLs()
{
    QMutexLocker lock(&g_settingsMutex);
    return g_openedSettings;
}

void reset()
{
    QMutexLocker lock(&g_settingsMutex);
    g_openedSettings.clear();
}

} // namespace SystemSettings
