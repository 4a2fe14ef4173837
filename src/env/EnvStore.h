#pragma once

#include "env/EnvConfig.h"
#include "env/EnvScript.h"
#include "env/SystemPath.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Dialogs;

// The one store of the environment module: the user's document, the state observed around it
// (profile links, the session's environment file, system PATH files, the session's environment,
// the login shell's environment) and every file write and outside command of the module. Operations report their
// outcome in `message`; none throws. Published fields change on the main thread only, each change
// followed by `changed()`.
class EnvStore : public QObject
{
    Q_OBJECT

public:
    struct PathsFile
    {
        QString file;
        QStringList entries;
        bool operator==(const PathsFile &) const = default;
    };

    // The store of this launch, for the home folder of "--env-home" (dry-run) or the user's own;
    // the program builds one and hands it on.
    static std::unique_ptr<EnvStore> forLaunch();
    // The folder after the first "--env-home" that has one.
    static std::optional<QString> envHomeOverride();
    // Whether a LaunchAgent of an earlier version is still there: building the store of this
    // launch migrates it.
    static bool formerAgentsAtLaunch();

    // Runs the whole start-up sequence.
    EnvStore(const QString &home, bool dryRun, QObject *parent = nullptr);
    ~EnvStore() override;

    const EnvPaths &paths() const { return m_paths; }
    bool dryRun() const { return m_dryRun; }
    const EnvConfig &config() const { return m_config; }
    // The files the link writes for the account's own shell all hold the block: its login shells
    // and terminals see the document.
    bool shellLinked() const { return m_shellLinked; }
    // Those files, and the ones the `bash` switch adds, as of the last refresh.
    const ShellLink &shellLink() const { return m_shellLink; }
    bool zshLinked() const { return m_zshLinked; }
    // bash's login file and ~/.bashrc both hold the block.
    bool bashLinked() const { return m_bashLinked; }
    // The session's environment file (environment.d) is there.
    bool sessionFileInstalled() const { return m_sessionFileInstalled; }
    // What the last write of that file had to leave out (names, or "PATH: <folder>").
    const QStringList &sessionLeftOut() const { return m_sessionLeftOut; }
    const QStringList &systemPaths() const { return m_systemPaths; }
    // What the system's PATH holds besides our own file's folders: the rest of the login PATH,
    // what the system editor's result joins its rows to.
    QStringList systemPathOthers() const;
    // env.json is there but could not be read; the list shows the default document meanwhile.
    bool configUnreadable() const { return m_configUnreadable; }
    // Why, in a sentence: "env.json okunamadı: …".
    const QString &configProblem() const { return m_configProblem; }
    const QList<PathsFile> &pathsD() const { return m_pathsD; }
    const QStringList &tessaranSystemPaths() const { return m_tessaranSystemPaths; }
    // The PATH a login of the account's shell builds from the system's files, each folder with
    // the file that added it.
    const QList<SystemPath::Entry> &loginPath() const { return m_loginPath; }
    // How the system files are read: under the system root, through the bounded reader.
    static SystemPath::Reading systemReading(const QString &home);
    // What programs started from the desktop get now (SessionEnv::read), and whether a user
    // manager answered (else it is what the files give at the next login).
    const QMap<QString, QString> &session() const { return m_session; }
    bool sessionManagerAnswered() const { return m_sessionManagerAnswered; }
    QString sessionPath() const { return m_session.value(QStringLiteral("PATH")); }
    const QMap<QString, QString> &current() const { return m_current; }
    bool loadingCurrent() const { return m_loadingCurrent; }
    const std::optional<QString> &currentError() const { return m_currentError; }
    // The login shell of the last capture (the account's own), "" before the first.
    const QString &currentShell() const { return m_currentShell; }
    const std::optional<QString> &message() const { return m_message; }
    const std::optional<QString> &lastCommand() const { return m_lastCommand; }
    const QList<EnvScript::Command> &pendingUnset() const { return m_pendingUnset; }

    QString homePath() const { return m_paths.home(); }
    QSet<QString> ownNames() const;
    QStringList systemPathEntries() const;

    // Applies `change` to a copy of the document; when that differs it is published, saved and
    // the names that disappeared are queued for unsetting. Returns false only when a save was
    // needed and env.json or env.sh could not be written (the reason is in `message`).
    bool update(const std::function<void(EnvConfig &)> &change);
    // Writes env.json and env.sh (and the session file when installed). True when both files were
    // written.
    bool save();
    void refresh();

    void linkToShell();
    void unlinkFromShell();
    // False when the file was left alone for a reason now in `message`.
    bool rewriteProfile(const QString &path, const std::function<QString(const QString &)> &transform);
    // Writes the session's environment file; the error text, or nullopt on success.
    std::optional<QString> writeSessionFile();
    void setSessionFile(bool on);
    void migrateAgents();
    // Gives the running session the document through the user manager, when one answers.
    void applyToSession();
    void loadSession();

    void refreshPaths();
    void applySystemPath(const QStringList &folders);
    // Captures the account's login shell's environment; one capture at a time.
    void loadCurrent();
    void exportDotEnv(Dialogs &dialogs);
    void importDotEnv(Dialogs &dialogs);

    // How long a capture may take before the shell is ended; tests shorten it.
    void setCaptureLimit(double seconds) { m_captureLimit = seconds; }

    // The clock that dates backups and set-aside files; tests fix it.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Runs in a profile rewrite after the file was read and the new text is ready, just before it
    // replaces the file (given the path being written); tests act as another editor here.
    void setProfileReplaceHook(std::function<void(const QString &)> hook)
    {
        m_profileReplaceHook = std::move(hook);
    }

Q_SIGNALS:
    void changed();

private:
    void setMessage(std::optional<QString> message);
    bool moveUnreadableConfigAside();
    // Removes ~/.bash_profile or ~/.bash_login when it holds nothing but the block (an earlier
    // version made it): its mere presence stops bash from reading ~/.profile.
    void dropBlockOnlyBashFile(const QString &path);
    // The page's note on what the session file could not carry; nullopt when nothing.
    std::optional<QString> leftOutNote() const;
    static QString sessionFileFailure(const QString &why);

    EnvPaths m_paths;
    bool m_dryRun = false;
    EnvConfig m_config;
    bool m_shellLinked = false;
    ShellLink m_shellLink;
    bool m_zshLinked = false;
    bool m_bashLinked = false;
    bool m_sessionFileInstalled = false;
    QStringList m_sessionLeftOut;
    QStringList m_systemPaths;
    QList<PathsFile> m_pathsD;
    QStringList m_tessaranSystemPaths;
    QList<SystemPath::Entry> m_loginPath;
    QMap<QString, QString> m_session;
    bool m_sessionManagerAnswered = false;
    QMap<QString, QString> m_current;
    bool m_loadingCurrent = false;
    std::optional<QString> m_currentError;
    QString m_currentShell;
    std::optional<QString> m_message;
    std::optional<QString> m_lastCommand;
    QList<EnvScript::Command> m_pendingUnset;

    // env.json existed but could not be read or decoded: it is never overwritten in place.
    bool m_configUnreadable = false;
    QString m_configProblem;
    std::function<QDateTime()> m_clock;
    double m_captureLimit = 6.0;
    std::function<void(const QString &)> m_profileReplaceHook;
};
