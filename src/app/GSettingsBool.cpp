#include "app/GSettingsBool.h"

#include "app/RunCapturingOutput.h"
#include "platform/FileSystem.h"
#include "platform/GSettingsFiles.h"
#include "platform/ToolPaths.h"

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
    const QString tool = ToolPaths::path(QStringLiteral("gsettings"));
    if (!FileSystem::isExecutableFile(tool))
        return std::nullopt;
    const QString word = runCapturingOutput(tool, {QStringLiteral("get"), schema, key}, timeoutSeconds).trimmed();
    if (word == QLatin1String("true"))
        return true;
    if (word == QLatin1String("false"))
        return false;
    return std::nullopt;
}

} // namespace GSettingsBool
