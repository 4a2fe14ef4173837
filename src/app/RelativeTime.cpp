#include "app/RelativeTime.h"

#include <cmath>

QString relativeTimeText(const QDateTime &since)
{
    return relativeTimeText(since, QDateTime::currentDateTimeUtc());
}

QString relativeTimeText(const QDateTime &since, const QDateTime &now)
{
    const double seconds = double(since.msecsTo(now)) / 1000.0;
    if (seconds < 10)
        return QStringLiteral("şimdi");
    // The short Turkish relative units, largest whole unit first, as the system formatter words them.
    const qint64 whole = qint64(std::floor(seconds));
    struct Unit
    {
        qint64 seconds;
        const char *name;
    };
    static const Unit units[] = {
        {365LL * 86400, "yıl"}, {30LL * 86400, "ay"}, {7LL * 86400, "hf."}, {86400, "gün"},
        {3600, "sa."},          {60, "dk."},          {1, "sn."},
    };
    for (const Unit &unit : units) {
        if (whole >= unit.seconds)
            return QString::number(whole / unit.seconds) + u' ' + QString::fromUtf8(unit.name) +
                   QStringLiteral(" önce");
    }
    return QStringLiteral("şimdi");
}
