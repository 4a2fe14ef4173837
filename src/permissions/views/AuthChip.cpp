#include "permissions/views/AuthChip.h"

#include "ui/SystemColor.h"

AuthChip::AuthChip(TCCAuth auth, QWidget *parent)
    : Chip(TCCAuthInfo::title(auth), colorFor(auth), symbolFor(auth), parent)
{
    setObjectName(QStringLiteral("authChip"));
}

QColor AuthChip::colorFor(TCCAuth auth)
{
    switch (auth) {
    case TCCAuth::allowed:
        return SystemColor::green();
    case TCCAuth::limited:
        return SystemColor::yellow();
    case TCCAuth::denied:
    case TCCAuth::unknown:
        break;
    }
    return SystemColor::secondaryLabel();
}

QString AuthChip::symbolFor(TCCAuth auth)
{
    switch (auth) {
    case TCCAuth::allowed:
        return QStringLiteral("checkmark");
    case TCCAuth::denied:
        return QStringLiteral("minus");
    case TCCAuth::limited:
    case TCCAuth::unknown:
        break;
    }
    return {};
}
