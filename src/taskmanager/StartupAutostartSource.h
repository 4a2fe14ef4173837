#pragma once

#include "taskmanager/StartupSource.h"

// The session's XDG autostart entries; switched by the user's own copy of the entry.
class StartupAutostartSource : public StartupSource
{
public:
    QString name() const override { return QStringLiteral("autostart"); }
    void scan(StartupSourceScan &scan) const override;
    // Asks the process table which process this session started from each entry.
    void findRunning(const QList<StartupItem *> &items, const StartupQueries &queries) const override;
    // Which process this session started from an entry: 0 for none; nullopt when a process could
    // be it but its session cannot be told.
    using EntryPid = std::function<std::optional<qint32>(const StartupItem &item)>;
    // An entry has no manager and names no process: one that `entryPid` names runs it, and one it
    // cannot tell is `unknown`.
    static void markRunning(const QList<StartupItem *> &items, const EntryPid &entryPid);
    bool canSwitch(const StartupItem &item) const override;
    QList<StartupCommands::CommandLine> commands(const StartupItem &, bool, quint32) const override
    {
        return {}; // a file is written, nothing is run
    }
    std::optional<QString> writeSwitch(const StartupItem &item, bool enable,
                                       const Autostart::Folders &folders) const override;
    std::optional<QString> readBack(const StartupItem &item, bool enable, const Autostart::Folders &folders,
                                    const QStringList &desktops) const override;
    bool switchesByFile() const override { return true; }
    // The detail line's words for an entry that does not start in this desktop (`desktops`, the
    // lower-case names of XDG_CURRENT_DESKTOP); empty when it does. The row's: "Yalnız LXQt",
    // "XFCE hariç".
    static QString otherDesktop(const DesktopEntry &entry, const QStringList &desktops);
    static QString desktopWords(const DesktopEntry &entry, const QStringList &desktops);
    // Why the session would not start the entry though it is on: another desktop's, its TryExec or
    // its Exec program missing, no command; empty when it starts. Session managers and systemd's
    // autostart generator skip such entries alike.
    static QString notStarting(const DesktopEntry &entry, const QStringList &desktops,
                               const std::function<bool(const QString &)> &exists);
    // The file only tells the next login; the session stops nothing it started.
    bool switchOffStops() const override { return false; }
    bool signaturesNameDevelopers() const override { return false; }
    QString placeTitle(const StartupItem &item) const override;
    QString unknownText(const StartupItem &) const override
    {
        return QStringLiteral("benzer bir süreç çalışıyor, ama bu oturumun mu başlattığı anlaşılamıyor");
    }
    QString unreadText() const override { return QStringLiteral("girdi dosyası okunamadı"); }
    QString keptText() const override { return QStringLiteral("girdinin dosyası silinmez"); }
};
