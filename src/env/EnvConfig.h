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
    // Also link the other of bash and zsh: bash's files for a zsh account, ~/.zprofile for a bash
    // one (the key stays "bash" so that earlier documents keep their choice).
    bool bash = false;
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
    QString bashLogin() const;
    QString profile() const;
    QString bashrc() const;
    // The one file bash reads at login: the first of ~/.bash_profile, ~/.bash_login and ~/.profile
    // that exists, ~/.profile when none does (so linking never creates a file that would hide it).
    QString bashLoginFile() const;
    // Every file a link may have written, for unlinking and for reading the state.
    QStringList shellFiles() const;
    // The session's environment file, read by the user manager at every login.
    QString sessionFile() const;
    // LaunchAgents earlier versions wrote; nothing here reads them, so they are removed.
    QString agentPlist() const;
    QString legacyAgentPlist() const;

private:
    QString under(const QString &relative) const;
    QString m_home;
};

// Which start files the block goes into for the account's shell (from the password database).
struct ShellLink
{
    enum class Kind
    {
        zsh,   // ~/.zprofile
        bash,  // bash's login file and ~/.bashrc
        posix, // sh, dash, ksh …: ~/.profile
        other, // fish, csh …: they read no sh block; the link covers the shells that do
    };
    Kind kind = Kind::zsh;
    QString shellName;      // the account shell's own name ("bash", "fish"), "zsh" when it has none
    QStringList ownFiles;   // what the link always writes
    QStringList otherFiles; // what the document's `bash` switch adds; empty for `other`

    static ShellLink forShell(const QString &accountShell, const EnvPaths &paths);
    // "~/.profile ve ~/.bashrc" for showing.
    static QString shown(const QStringList &files, const QString &home);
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
