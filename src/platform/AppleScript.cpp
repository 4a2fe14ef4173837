#include "platform/AppleScript.h"

#include <QMutex>

namespace {

QMutex g_scriptMutex;
AppleScript::Runner g_scriptRunner;
QStringList g_scriptsRun;

} // namespace

namespace AppleScript {

Result run(const QString &source)
{
    Runner runner;
    {
        QMutexLocker lock(&g_scriptMutex);
        g_scriptsRun.append(source);
        runner = g_scriptRunner;
    }
    if (runner)
        return runner(source);
    Result refused;
    refused.error = QStringLiteral("AppleScript bu sistemde çalıştırılamıyor.");
    return refused;
}

void setRunner(Runner runner)
{
    QMutexLocker lock(&g_scriptMutex);
    g_scriptRunner = std::move(runner);
}

bool hasRunner()
{
    QMutexLocker lock(&g_scriptMutex);
    return bool(g_scriptRunner);
}

QStringList ranScripts()
{
    QMutexLocker lock(&g_scriptMutex);
    return g_scriptsRun;
}

void reset()
{
    QMutexLocker lock(&g_scriptMutex);
    g_scriptRunner = nullptr;
    g_scriptsRun.clear();
}

} // namespace AppleScript
