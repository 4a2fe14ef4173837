#pragma once

#include "sdk/SdkInstall.h"
#include "sdk/SdkProbe.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <optional>

class EnvStore;

// Time limits of the store's two programs; tests shorten them.
struct SdkTiming
{
    double javaHomeTimeout = 5;
    double probeTimeout = 8;
    double killGrace = 1.0;
    double drainLimit = 0.5;
};

// Installed SDK versions per language, what the login shell runs, and default versions written
// through the environment store. Published state changes on the main thread only.
class SdkStore : public QObject
{
    Q_OBJECT

public:
    using Timing = SdkTiming;

    explicit SdkStore(EnvStore &env, QObject *parent = nullptr);

    EnvStore &env() const { return m_env; }
    void setTiming(const Timing &timing) { m_timing = timing; }

    const QMap<SdkLanguage, QList<SdkInstall>> &installs() const { return m_installs; }
    bool scanning() const { return m_scanning; }
    bool scanned() const { return m_scanned; }
    const std::optional<SdkProbe::Result> &probe() const { return m_probe; }
    bool probing() const { return m_probing; }
    const std::optional<QString> &probeError() const { return m_probeError; }
    const std::optional<QString> &message() const { return m_message; }
    void setMessage(const std::optional<QString> &message);

    SdkRoots roots() const;
    void scan();
    void runProbe();
    // A probe that reads the files as they are now: when one is running, another after it.
    void runFreshProbe();
    // The scanned installs, and the one the login shell runs when no scanned one is it: what is
    // active is always among the installed.
    QList<SdkInstall> installs(SdkLanguage lang) const;
    // The source as shown: a distribution package under the distribution's name ("Debian paketi").
    QString sourceTitle(const SdkInstall &install) const;
    // Commands of this machine's package manager (Homebrew where brew is on the PATH); none where
    // no command would be true here.
    QStringList installHints(SdkLanguage lang) const;
    std::optional<SdkInstall> defaultInstall(SdkLanguage lang) const;
    std::optional<SdkInstall> activeInstall(SdkLanguage lang) const;
    static QString resolvedPath(const QString &path);
    void setDefault(const std::optional<SdkInstall> &install, SdkLanguage lang);
    void writeVersionFile(const SdkInstall &install, const QString &folder);

    struct Capture
    {
        QByteArray output;
        bool timedOut = false;
        bool started = true;
        bool tooLarge = false; // past Process::outputCap: the end is kept, the shell was ended
    };
    // Standard output and error as one stream; the child in a session of its own so an
    // interactive shell never stops for the terminal; a time-out ends its whole group.
    static Capture capture(const QString &program, const QStringList &arguments,
                           const std::optional<QMap<QString, QString>> &environment, const QString &directory,
                           double timeout, const SdkTiming &timing = SdkTiming());

Q_SIGNALS:
    void changed();

private:
    EnvStore &m_env;
    Timing m_timing;
    QMap<SdkLanguage, QList<SdkInstall>> m_installs;
    QString m_packageSource = SdkTools::rawValue(SdkTool::package);
    SdkPackageManager m_packageManager = SdkPackageManager::none;
    bool m_scanning = false;
    bool m_scanned = false;
    std::optional<SdkProbe::Result> m_probe;
    bool m_probing = false;
    bool m_probeAgain = false;
    std::optional<QString> m_probeError;
    std::optional<QString> m_message;
};
