#include "platform/PrivilegedRunner.h"

#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/ToolPaths.h"

#include <QMutex>
#include <cerrno>
#include <unistd.h>

namespace {

QMutex g_privilegedMutex;

PrivilegedRunner::Runner &privilegedInstalled()
{
    static PrivilegedRunner::Runner runner;
    return runner;
}

PrivilegedRunner::Result privilegedRunWithPkexec(const QString &appleScript)
{
    const std::optional<QString> command = PrivilegedRunner::shellCommand(appleScript);
    if (!command)
        return {QStringLiteral("yalnız yönetici kabuk betikleri çalıştırılır")};
    const QString pkexec = ToolPaths::path(QStringLiteral("pkexec"));
    if (!FileSystem::isExecutableFile(pkexec))
        return {QStringLiteral("pkexec bulunamadı")};
    Process::Launch launch;
    launch.program = pkexec;
    launch.arguments = {QStringLiteral("/bin/sh"), QStringLiteral("-c"), *command};
    QString why;
    std::unique_ptr<Process> child = Process::spawn(launch, &why);
    if (!child)
        return {why};
    QByteArray err;
    QByteArray ignored;
    // The password prompt waits on the user; give it a generous bound all the same.
    const bool timedOut =
        child->waitCollecting(600.0, child->cappedReader(ignored), child->cappedReader(err), 1.0, 0.5);
    if (timedOut)
        return {QStringLiteral("zaman aşımı")};
    if (child->endedBySignal())
        return {QStringLiteral("sinyal %1").arg(child->terminationStatus())};
    if (child->terminationStatus() != 0) {
        const QString detail = QString::fromUtf8(err).trimmed();
        return {detail.isEmpty() ? QStringLiteral("çıkış kodu %1").arg(child->terminationStatus()) : detail,
                child->terminationStatus()};
    }
    return {std::nullopt, 0};
}

} // namespace

namespace PrivilegedRunner {

QString reasonLine(const QString &text)
{
    constexpr qsizetype kLimit = 160;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        return trimmed.size() > kLimit ? trimmed.left(kLimit - 1) + QChar(0x2026) : trimmed;
    }
    return {};
}

QString failureText(const Result &result)
{
    const QString plain = QStringLiteral("Yönetici işlemi yapılmadı.");
    if (result.status == kDismissed)
        return plain;
    const QString reason = reasonLine(result.error.value_or(QString()));
    return reason.isEmpty() ? plain : plain + QLatin1Char(' ') + reason;
}

std::optional<QString> shellCommand(const QString &appleScript)
{
    static const QString head = QStringLiteral("do shell script \"");
    static const QString tail = QStringLiteral("\" with administrator privileges");
    if (!appleScript.startsWith(head) || !appleScript.endsWith(tail) ||
        appleScript.size() < head.size() + tail.size())
        return std::nullopt;
    const QString body = appleScript.mid(head.size(), appleScript.size() - head.size() - tail.size());
    QString command;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == QLatin1Char('"'))
            return std::nullopt; // an unescaped quote would end the string early
        if (c != QLatin1Char('\\')) {
            command.append(c);
            continue;
        }
        if (++i >= body.size())
            return std::nullopt;
        const QChar next = body.at(i);
        if (next != QLatin1Char('\\') && next != QLatin1Char('"'))
            return std::nullopt; // no other escape is ever written
        command.append(next);
    }
    return command;
}

Result run(const QString &appleScript)
{
    Runner runner;
    {
        QMutexLocker lock(&g_privilegedMutex);
        runner = privilegedInstalled();
    }
    return runner ? runner(appleScript) : privilegedRunWithPkexec(appleScript);
}

void setRunner(Runner runner)
{
    QMutexLocker lock(&g_privilegedMutex);
    privilegedInstalled() = std::move(runner);
}

void reset()
{
    setRunner({});
}

} // namespace PrivilegedRunner
