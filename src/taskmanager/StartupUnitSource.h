#pragma once

#include "taskmanager/StartupSource.h"

// systemd's units of the user's and of the system's manager; the user's own switched through
// systemctl in his manager.
class StartupUnitSource : public StartupSource
{
public:
    QString name() const override { return QStringLiteral("unit"); }
    void scan(StartupSourceScan &scan) const override;
    // Asks each manager that answers (`systemctl show`).
    void findRunning(const QList<StartupItem *> &items, const StartupQueries &queries) const override;
    bool canSwitch(const StartupItem &item) const override;
    QList<StartupCommands::CommandLine> commands(const StartupItem &item, bool enable,
                                                 quint32 uid) const override;
    // systemctl from wherever ToolPaths points, with what finds the user's manager; without a
    // manager it changes the links itself.
    std::optional<QString> runCommand(const StartupItem &item, const StartupCommands::CommandLine &line,
                                      const StartupQueries &queries) const override;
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

    // What a systemd manager says of one unit (`systemctl show`).
    struct UnitStatus
    {
        QString loadState; // "loaded", "not-found", "bad-setting", "error", "masked"
        bool active = false;
        qint32 pid = 0; // its main pid, 0 when it has none
        bool operator==(const UnitStatus &) const = default;
    };
    // Unit names to what their manager said; absent when no manager answered.
    using ActiveUnits = std::optional<QHash<QString, UnitStatus>>;
    // A unit's state is its manager's: active is running (with its pid), a unit it could not load
    // is `notLoaded`. Without an answer no unit runs, and an enabled one is `unknown`.
    static void markRunning(const QList<StartupItem *> &items, const ActiveUnits &userUnits,
                            const ActiveUnits &systemUnits);
    // The "Id=", "LoadState=", "ActiveState=" and "MainPID=" blocks of `systemctl show`.
    static QHash<QString, UnitStatus> parseStatus(const QString &out);

    // A manager answers when its socket is there: the user's private one, or the folder systemd
    // makes when it runs as the system's first process.
    static bool userManagerAnswers();
    static bool systemManagerAnswers();
};
