#include "platform/GSettingsBool.h"

#include "platform/FileSystem.h"
#include "platform/GSettingsFiles.h"
#include "platform/RunCapturingOutput.h"
#include "platform/ToolPaths.h"

namespace {

QString gsTool()
{
    const QString tool = ToolPaths::path(QStringLiteral("gsettings"));
    return FileSystem::isExecutableFile(tool) ? tool : QString();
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

Written write(const QString &schema, const QString &key, bool value, double timeoutSeconds)
{
    // Installed or not, by the compiled schemas: a tool that does not answer tells nothing.
    if (GSettingsFiles::schemaHas(schema, key) == GSettingsFiles::State::absent)
        return Written::notInstalled;
    const QString tool = gsTool();
    if (tool.isEmpty())
        return Written::noTool;
    runCapturingOutput(tool, {QStringLiteral("set"), schema, key, value ? QStringLiteral("true") : QStringLiteral("false")},
                       timeoutSeconds);
    const QString now = runCapturingOutput(tool, {QStringLiteral("get"), schema, key}, timeoutSeconds);
    if (now.trimmed().isEmpty())
        return Written::noAnswer;
    return parse(now) == value ? Written::done : Written::notTaken;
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
