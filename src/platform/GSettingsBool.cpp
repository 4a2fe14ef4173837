#include "platform/GSettingsBool.h"

#include "platform/FileSystem.h"
#include "platform/GSettingsFiles.h"
#include "platform/Process.h"
#include "platform/RunCapturingOutput.h"
#include "platform/ToolPaths.h"

namespace {

QString gsTool()
{
    const QString tool = ToolPaths::path(QStringLiteral("gsettings"));
    return FileSystem::isExecutableFile(tool) ? tool : QString();
}

// One run of the tool: its answer, or why there is none. A tool that ends at once with an error
// did answer, only not with a value; one past the time limit did not.
struct GsRun
{
    QString output;
    QString failure; // empty when it ended well
    bool timedOut = false;
};

GsRun gsRun(const QString &tool, const QStringList &arguments, double timeoutSeconds)
{
    GsRun run;
    QString error;
    const std::unique_ptr<Process> process = Process::spawn({tool, arguments, std::nullopt, {}, true}, &error);
    if (!process) {
        run.failure = error;
        return run;
    }
    QByteArray out;
    QByteArray err;
    run.timedOut = process->waitCollecting(timeoutSeconds, process->cappedReader(out), process->cappedReader(err, nullptr, 64 * 1024), 1.0, 0.5);
    if (run.timedOut || process->outputOverflowed())
        return run;
    run.output = QString::fromUtf8(out);
    if (process->endedBySignal() || process->terminationStatus() != 0) {
        for (const QString &line : QString::fromUtf8(err).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty()) {
                run.failure = line.trimmed().left(300);
                break;
            }
        if (run.failure.isEmpty())
            run.failure = process->endedBySignal() ? QStringLiteral("sinyalle sonlandı (%1)").arg(process->terminationStatus())
                                                   : QStringLiteral("çıkış kodu %1").arg(process->terminationStatus());
    }
    return run;
}

} // namespace

namespace GSettingsBool {

std::optional<bool> read(const QString &schema, const QString &key, double timeoutSeconds)
{
    const GSettingsFiles::Bool read = GSettingsFiles::readBool(schema, key);
    switch (read.state) {
    case GSettingsFiles::State::value:
        return read.value;
    case GSettingsFiles::State::absent:
        return std::nullopt;
    case GSettingsFiles::State::unknown:
        break;
    }
    if (GSettingsFiles::schemaHas(schema, key) == GSettingsFiles::State::absent)
        return std::nullopt;
    const QString tool = gsTool();
    if (tool.isEmpty())
        return std::nullopt;
    return parse(runCapturingOutput(tool, {QStringLiteral("get"), schema, key}, timeoutSeconds));
}

Written write(const QString &schema, const QString &key, bool value, double timeoutSeconds, QString *error)
{
    // Installed or not, by the compiled schemas: a tool that does not answer tells nothing.
    if (GSettingsFiles::schemaHas(schema, key) == GSettingsFiles::State::absent)
        return Written::notInstalled;
    const QString tool = gsTool();
    if (tool.isEmpty())
        return Written::noTool;
    const auto failed = [error](const GsRun &run) {
        if (error)
            *error = run.failure;
        return Written::failed;
    };
    const GsRun set =
        gsRun(tool, {QStringLiteral("set"), schema, key, value ? QStringLiteral("true") : QStringLiteral("false")}, timeoutSeconds);
    // One that refused at once is told as such; one that did not answer may still have taken it.
    if (!set.timedOut && !set.failure.isEmpty())
        return failed(set);
    const GsRun now = gsRun(tool, {QStringLiteral("get"), schema, key}, timeoutSeconds);
    if (!now.timedOut && !now.failure.isEmpty())
        return failed(now);
    if (now.output.trimmed().isEmpty())
        return Written::noAnswer;
    return parse(now.output) == value ? Written::done : Written::notTaken;
}

std::optional<bool> parse(const QString &text)
{
    const QString word = text.trimmed();
    if (word == QLatin1String("true"))
        return true;
    if (word == QLatin1String("false"))
        return false;
    return std::nullopt;
}

} // namespace GSettingsBool
