#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the startup tab and the programs' leftover scan read of one systemd unit file. Reading is
// lenient: unknown sections and keys are skipped, and only text without any "[Section]" is no
// unit file at all.
struct SystemdUnit
{
    QString description;
    QStringList execStart; // the first ExecStart, its "-@:+!" prefixes dropped, split into words
    QStringList wantedBy;  // WantedBy and RequiredBy of [Install]
    bool restarts = false; // Restart= other than "no"
    bool calendar = false; // OnCalendar of a timer
    bool atBoot = false;   // OnBootSec or OnStartupSec of a timer
    std::optional<qint64> interval; // OnUnitActiveSec or OnUnitInactiveSec, in seconds
    bool watchesPaths = false;      // a [Path] unit
    QString unit;                   // Unit= of a timer, socket or path unit

    static std::optional<SystemdUnit> parse(const QByteArray &bytes);
    // "1h 30min", "90", "2d": seconds; nullopt for text it does not understand.
    static std::optional<qint64> timeSpan(const QString &text);
    // A unit's text with the specifiers systemd fills in for it: the name's ("%n", "%N", "%p",
    // "%P", "%i", "%I", "%j", "%J", "%f") and "%%"; others are left as written.
    static QString expandSpecifiers(const QString &text, const QString &unitName);
    // systemd's unescaping of a name part: "\xNN" is that byte, "-" is "/".
    static QString unescape(const QString &part);
    // Words of a command line: blanks separate, single and double quotes group, a backslash
    // escapes the next character.
    static QStringList splitCommand(const QString &line);
};

// The units one set of folders starts: those linked from a "*.wants" or "*.requires" folder,
// and the masked ones (a unit name linked to /dev/null). Folders are in precedence order.
struct SystemdUnitSet
{
    struct Found
    {
        QString name;
        std::optional<QString> file;     // the unit file in force (a template's for an instance)
        std::optional<QString> maskPath; // the link to /dev/null, when masked
        bool enabled = false;            // linked from a .wants/.requires folder
        bool own = false;                // its file, link or mask lies in the owner's folder
        QStringList targets;             // the units whose .wants/.requires folder links it
    };
    QList<Found> units;            // by name
    QHash<QString, QString> files; // every unit name found -> its file, for triggered services

    // `own`: the owner's folder (the user's), whose unit files with an [Install] section are
    // listed even when not enabled, so that they can be switched on again; empty for none.
    // Only the links of the first `configFolders` folders (the administrator's and the user's)
    // enable: those the vendor ships further down are static parts of the system.
    static SystemdUnitSet find(const QStringList &folders, const QString &own, qsizetype configFolders);
    // Unit types that start something: services, timers, sockets and path units.
    static bool isListedType(const QString &name);
};
