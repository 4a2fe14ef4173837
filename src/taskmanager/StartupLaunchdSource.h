#pragma once

#include "taskmanager/StartupSource.h"

// launchd's jobs: the property lists of the agent and daemon folders and of application bundles,
// and the bundles' login helpers; switched through launchctl in the user's gui domain.
class StartupLaunchdSource : public StartupSource
{
public:
    QString name() const override { return QStringLiteral("launchd"); }
    void scan(StartupSourceScan &scan) const override;
    bool canSwitch(const StartupItem &item) const override;
    QList<StartupCommands::CommandLine> commands(const StartupItem &item, bool enable,
                                                 quint32 uid) const override;
    // launchctl from wherever ToolPaths points; a bootstrap's generic failure counts when the gui
    // domain lists the job afterwards.
    std::optional<QString> runCommand(const StartupItem &item, const StartupCommands::CommandLine &line,
                                      const StartupQueries &queries) const override;
    QString unreadText() const override { return QStringLiteral("plist okunamadı"); }
    QString keptText() const override { return QStringLiteral("plist silinmez"); }

    // What `launchctl print` says of a domain; nothing where no launchctl is installed.
    static LaunchdDomain printDomain(const QString &domain, double timeout);
};
