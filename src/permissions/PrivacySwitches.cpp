#include "permissions/PrivacySwitches.h"

#include "platform/GSettingsBool.h"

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

} // namespace

namespace PrivacySwitches {

QStringList switchedOff()
{
    QStringList off;
    for (const PsSwitch &s : kSwitches) {
        const std::optional<bool> value = GSettingsBool::read(QLatin1String(s.schema), QLatin1String(s.key), kPsToolTimeout);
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
