#pragma once

#include "taskmanager/StartupSource.h"

// systemd's units of the user's and of the system's manager; the user's own switched through
// systemctl in his manager.
class StartupUnitSource : public StartupSource
{
public:
    QString name() const override { return QStringLiteral("unit"); }
    void scan(StartupSourceScan &scan) const override;
    void markRunning(StartupItem &item, const StartupRunning &running) const override;
    bool canSwitch(const StartupItem &item) const override;
    QList<StartupCommands::CommandLine> commands(const StartupItem &item, bool enable,
                                                 quint32 uid) const override;
    bool switchWaitsForLogin() const override { return !userManagerAnswers(); }
    // "--now" goes only to a manager that answers.
    bool switchOffStops() const override { return userManagerAnswers(); }
    bool signaturesNameDevelopers() const override { return false; }
    QString placeTitle(const StartupItem &item) const override;
    std::optional<QString> switchedElsewhere() const override
    {
        return QStringLiteral("yönetici olarak systemctl ile değiştirilir");
    }
    QString unknownText(const StartupItem &item) const override
    {
        return item.kind == StartupKind::daemon
                   ? QStringLiteral("systemd yanıt vermiyor; çalışıp çalışmadığı bilinmiyor")
                   : QStringLiteral(
                         "kullanıcının systemd yöneticisi çalışmıyor; çalışıp çalışmadığı bilinmiyor");
    }
    QString unreadText() const override { return QStringLiteral("birim dosyası okunamadı"); }
    QString keptText() const override { return QStringLiteral("birim dosyası silinmez"); }

    // A manager answers when its socket is there: the user's private one, or the folder systemd
    // makes when it runs as the system's first process.
    static bool userManagerAnswers();
    static bool systemManagerAnswers();
};
