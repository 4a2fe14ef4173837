#include "platform/Log.h"

#include <QMutex>
#include <QSet>
#include <cstdio>
#include <syslog.h>

namespace {

QMutex g_logMutex;
QByteArray g_subsystem = "com.zelvantoria.quorrendel";
QSet<QString> g_echoed;

void writeLine(int priority, const QString &category, const QString &message)
{
    QMutexLocker lock(&g_logMutex);
    const QByteArray text = message.toUtf8();
    const QByteArray cat = category.toUtf8();
    ::syslog(LOG_USER | priority, "[%s:%s] %s", g_subsystem.constData(), cat.constData(), text.constData());
    if (g_echoed.contains(category)) {
        std::fprintf(stderr, "%s\n", text.constData());
        std::fflush(stderr);
    }
}

} // namespace

namespace Log {

void setSubsystem(const QString &subsystem)
{
    QMutexLocker lock(&g_logMutex);
    g_subsystem = subsystem.toUtf8();
}

void setEchoToStderr(const QString &category, bool on)
{
    QMutexLocker lock(&g_logMutex);
    if (on)
        g_echoed.insert(category);
    else
        g_echoed.remove(category);
}

bool echoesToStderr(const QString &category)
{
    QMutexLocker lock(&g_logMutex);
    return g_echoed.contains(category);
}

void info(const QString &category, const QString &message)
{
    writeLine(LOG_INFO, category, message);
}

void notice(const QString &category, const QString &message)
{
    writeLine(LOG_NOTICE, category, message);
}

void error(const QString &category, const QString &message)
{
    writeLine(LOG_ERR, category, message);
}

void errorToStderr(const QString &category, const QString &message)
{
    writeLine(LOG_ERR, category, message);
    if (!echoesToStderr(category)) {
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
        std::fflush(stderr);
    }
}

} // namespace Log
