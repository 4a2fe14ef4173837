#include "platform/SystemSettings.h"

#include "platform/Log.h"

#include <QMutex>

namespace {
QMutex g_settingsMutex;
QStringList g_openedSettings;
QStringList g_refusedSettings;
bool g_settingsAvailable = false;
} // namespace

namespace SystemSettings {

bool available()
{
    QMutexLocker lock(&g_settingsMutex);
    return g_settingsAvailable;
}

void setAvailable(bool available)
{
    QMutexLocker lock(&g_settingsMutex);
    g_settingsAvailable = available;
}

bool open(const QString &url)
{
    {
        QMutexLocker lock(&g_settingsMutex);
        if (g_refusedSettings.contains(url))
            return false;
        g_openedSettings.append(url);
    }
    Log::info(QStringLiteral("settings"), QStringLiteral("Ayarlar sayfası isteniyor: ") + url);
    return true;
}

void setRefused(const QStringList &urls)
{
    QMutexLocker lock(&g_settingsMutex);
    g_refusedSettings = urls;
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
    g_refusedSettings.clear();
    g_settingsAvailable = false;
}

} // namespace SystemSettings
