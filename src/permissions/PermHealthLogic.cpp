#include "permissions/PermHealthLogic.h"

#include <QStringList>

namespace {

QString permHealthBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString permHealthOptional(std::optional<bool> value, const QString &none)
{
    return value ? permHealthBool(*value) : none;
}

} // namespace

namespace PermHealthLogic {

PermHealth health(std::optional<bool> record, bool trusted, std::optional<bool> probe)
{
    if (trusted)
        return probe == false ? PermHealth::stale : PermHealth::ok;
    return record == true ? PermHealth::stale : PermHealth::missing;
}

std::optional<bool> record(const QList<TCCEntry> &entries, const QString &client, const QString &service)
{
    bool found = false;
    for (const TCCEntry &e : entries) {
        if (e.client != client || e.service != service || e.indirectObject)
            continue;
        if (TCCAuthInfo::isGranted(e.auth))
            return true;
        found = true;
    }
    if (!found)
        return std::nullopt;
    return false;
}

QString word(PermHealth health)
{
    switch (health) {
    case PermHealth::ok:
        return QStringLiteral("ok");
    case PermHealth::missing:
        return QStringLiteral("yok");
    case PermHealth::stale:
        return QStringLiteral("eski_surum");
    }
    return {};
}

QString diagnosticLine(const Diagnosis &d)
{
    const QStringList pairs{
        QStringLiteral("erisilebilirlik=") + word(d.accessibility),
        QStringLiteral("ekran_kaydi=") + word(d.screenCapture),
        QStringLiteral("AXIsProcessTrusted=") + permHealthBool(d.trusted),
        QStringLiteral("CGPreflightScreenCaptureAccess=") + permHealthBool(d.screenGranted),
        QStringLiteral("tap=") + permHealthOptional(d.probe, QStringLiteral("denenmedi")),
        QStringLiteral("kayit_okunur=") + permHealthBool(d.readable),
        QStringLiteral("kayit_erisilebilirlik=") +
            permHealthOptional(d.recordAccessibility, QStringLiteral("yok")),
        QStringLiteral("kayit_ekran=") + permHealthOptional(d.recordScreen, QStringLiteral("yok")),
    };
    return pairs.join(QLatin1Char(' '));
}

} // namespace PermHealthLogic
