#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// One variable the user defines. Equality covers all three fields, id first: two variables with
// the same name and value but different ids are different rows.
struct EnvVar
{
    QUuid id;
    QString name;
    QString value;

    EnvVar() = default;
    // A new variable with a fresh random id.
    EnvVar(QString name, QString value);

    bool operator==(const EnvVar &) const = default;
};

// The user's whole environment document, kept in env.json.
struct EnvConfig
{
    QList<EnvVar> vars; // in the order the user arranged them
    QStringList path;   // PATH additions, highest priority first, exactly as written
    bool bash = false;  // also link .bash_profile
    bool launchAgent = true;

    bool operator==(const EnvConfig &) const = default;

    static constexpr qsizetype maxVariables = 10000;

    QStringList names() const;

    // Lenient about missing or null members, strict about the contents of present ones.
    // On failure `error` says why (Turkish, for the status line).
    static std::optional<EnvConfig> fromJson(const QByteArray &bytes, QString *error = nullptr);
    // Pretty-printed with sorted keys.
    QByteArray toJson() const;
};

// Every location the environment module reads or writes, all under one home folder.
class EnvPaths
{
public:
    explicit EnvPaths(QString home = {});

    const QString &home() const { return m_home; }
    QString configDir() const;
    QString configFile() const;
    QString scriptFile() const;
    QString zprofile() const;
    QString bashProfile() const;
    // The session's environment file, read by the user manager at every login.
    QString sessionFile() const;
    // LaunchAgents earlier versions wrote; nothing here reads them, so they are removed.
    QString agentPlist() const;
    QString legacyAgentPlist() const;

private:
    QString under(const QString &relative) const;
    QString m_home;
};

// Where a variable of a captured login-shell environment comes from.
enum class EnvSource
{
    tessaran,
    shell,
    system,
    merged
};

QString toString(EnvSource source);
std::optional<EnvSource> envSourceFromString(const QString &raw);
