#include "shared/AppLookup.h"

#include "shared/AppDisplayName.h"
#include "platform/Bundle.h"
#include "platform/DesktopEntry.h"

#include <QCollator>
#include <QFileInfo>
#include <algorithm>

QString appDisplayName(const QString &bundleID, const Desktop &desktop)
{
    const auto path = desktop.applicationPath(bundleID);
    if (!path)
        return bundleID;
    return AppDisplayName::fromBundleName(desktop.displayNameAtPath(*path));
}

QImage appIcon(const QString &bundleID, const Desktop &desktop)
{
    const auto path = desktop.applicationPath(bundleID);
    if (path)
        return desktop.iconForFile(*path);
    return desktop.genericApplicationIcon();
}

QList<RunningApplication> regularRunningApps(const Desktop &desktop)
{
    QList<RunningApplication> kept;
    const qint32 own = desktop.ownPid();
    const QList<RunningApplication> apps = desktop.runningApplications();
    for (const RunningApplication &app : apps) {
        if (app.activationPolicy == ActivationPolicy::Regular && app.pid != own && app.bundleID)
            kept.append(app);
    }
    sortRunningAppsByName(kept);
    return kept;
}

int localizedStandardCompare(const QString &a, const QString &b)
{
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Turkish, QLocale::Turkey)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator.compare(a, b);
}

void sortRunningAppsByName(QList<RunningApplication> &apps)
{
    std::stable_sort(apps.begin(), apps.end(), [](const RunningApplication &a, const RunningApplication &b) {
        return localizedStandardCompare(a.localizedName.value_or(QString()),
                                        b.localizedName.value_or(QString())) < 0;
    });
}

QString applicationIDForPath(const QString &path)
{
    if (path.endsWith(QLatin1String(".desktop"))) {
        QString id = DesktopEntry::idForPath(path, XdgDirs::current());
        if (id.isEmpty())
            id = QFileInfo(path).fileName();
        id.chop(int(qstrlen(".desktop")));
        return id;
    }
    const std::optional<Bundle> bundle = Bundle::atPath(path);
    return bundle ? bundle->identifier() : QString();
}
