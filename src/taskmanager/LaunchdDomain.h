#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// One job as "launchctl print" lists it among a domain's services.
struct LaunchdService
{
    qint32 pid = 0;
    QString lastExit;

    bool operator==(const LaunchdService &other) const = default;
};

// The two blocks of "launchctl print <domain>" that matter: loaded services and disabled labels.
// Output it does not understand gives an empty domain; nothing here fails.
struct LaunchdDomain
{
    QHash<QString, LaunchdService> services;
    QHash<QString, bool> disabled;

    static LaunchdDomain parse(const QString &output);
    // The text cut at every line-break character (CR LF as one), empty lines dropped.
    static QStringList lines(const QString &text);
    bool operator==(const LaunchdDomain &other) const = default;
};
