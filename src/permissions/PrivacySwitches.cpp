#include "permissions/PrivacySwitches.h"

#include "app/RunCapturingOutput.h"
#include "platform/FileSystem.h"
#include "platform/GSettingsFiles.h"
#include "platform/ToolPaths.h"

namespace {

struct PsSwitch
{
    const char *service;
    const char *schema;
    const char *key;
    bool offWhen; // the key's value that turns the switch off
    const char *note;
};

const PsSwitch kSwitches[] = {
    {"kTCCServiceCamera", "org.gnome.desktop.privacy", "disable-camera", true,
     "Kamera GNOME'un gizlilik ayarlarında kapalı: hiçbir uygulamanın kamera izni şu an geçerli değil."},
    {"kTCCServiceMicrophone", "org.gnome.desktop.privacy", "disable-microphone", true,
     "Mikrofon GNOME'un gizlilik ayarlarında kapalı: hiçbir uygulamanın mikrofon izni şu an geçerli değil."},
    {"Location", "org.gnome.system.location", "enabled", false,
     "Konum hizmetleri GNOME'un gizlilik ayarlarında kapalı: hiçbir uygulamanın konum izni şu an geçerli "
     "değil."},
};

// A gsettings that does not answer soon is no answer: the page goes on without the line.
constexpr double kPsToolTimeout = 5.0;

// The files where they settle it, else gsettings itself (another backend, a dconf profile); none
// where the schema is not installed.
std::optional<bool> psRead(const QString &schema, const QString &key)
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
    const QString word = runCapturingOutput(tool, {QStringLiteral("get"), schema, key}, kPsToolTimeout).trimmed();
    if (word == QLatin1String("true"))
        return true;
    if (word == QLatin1String("false"))
        return false;
    return std::nullopt;
}

} // namespace

namespace PrivacySwitches {

QStringList switchedOff()
{
    QStringList off;
    for (const PsSwitch &s : kSwitches) {
        const std::optional<bool> value = psRead(QLatin1String(s.schema), QLatin1String(s.key));
        if (value && *value == s.offWhen)
            off.append(QLatin1String(s.service));
    }
    return off;
}

std::optional<QString> note(const QString &service)
{
    for (const PsSwitch &s : kSwitches)
        if (service == QLatin1String(s.service))
            return QString::fromUtf8(s.note);
    return std::nullopt;
}

} // namespace PrivacySwitches
