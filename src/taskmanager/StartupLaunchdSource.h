#pragma once

#include "taskmanager/StartupSource.h"

// launchd's jobs: the property lists of the agent and daemon folders and of application bundles,
// and the bundles' login helpers; switched through launchctl in the user's gui domain.
class StartupLaunchdSource : public StartupSource
{
public:
    QString name() const override { return QStringLiteral("launchd"); }
    void scan(StartupSourceScan &scan) const override;
    void markRunning(StartupItem &, const StartupRunning &) const override {} // launchd said it
    bool canSwitch(const StartupItem &item) const override;
    QList<StartupCommands::CommandLine> commands(const StartupItem &item, bool enable,
                                                 quint32 uid) const override;
    QString unreadText() const override { return QStringLiteral("plist okunamadı"); }
    QString keptText() const override { return QStringLiteral("plist silinmez"); }
};
