#pragma once

#include "app/CommandRunner.h"
#include "doctor/DoctorCheck.h"
#include "doctor/DoctorEvaluate.h"
#include "doctor/DoctorParse.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

// Time limits of the programs a run starts; tests shorten them.
struct DoctorTiming
{
    double shell = 10;
    double xcodeSelect = 3;
    double xcrun = 5;
    double xcodebuild = 8;
    double launchctl = 3;
    double brewPrefix = 5;
    double brewOutdated = 25;
    double git = 4;
    double sshAdd = 3;
    double containerVersion = 3;
    double containerInfo = 15; // `podman info` may set up its storage on a first run
    double brewDoctor = 90;
};

// The system checks of the developer environment: fifteen read-only checks run in parallel, a
// deep Homebrew check on request, and the Markdown report. Published state changes on the main
// thread only; a run's results never land on a newer run's checks.
class DoctorStore : public QObject
{
    Q_OBJECT

public:
    using Evaluation = std::function<void(DoctorCheck &)>;
    // Starts the work of one run; by default the nine probes, each on a thread of its own.
    using Work = std::function<void(DoctorStore &store, int generation)>;

    explicit DoctorStore(QObject *parent = nullptr);

    const QList<DoctorCheck> &checks() const { return m_checks; }
    bool running() const { return m_running; }
    const std::optional<QDateTime> &lastRun() const { return m_lastRun; }
    bool deepRunning() const { return m_deepRunning; }
    const std::optional<QString> &message() const { return m_message; }
    void setMessage(const std::optional<QString> &message);
    int generation() const { return m_generation; }
    const std::optional<QStringList> &brewWarnings() const { return m_brewWarnings; }
    const QString &home() const { return m_home; }
    bool arm64() const { return m_arm64; }

    const DoctorTiming &timing() const { return m_timing; }
    void setTiming(const DoctorTiming &timing) { m_timing = timing; }
    void setWork(Work work) { m_work = std::move(work); }
    // Where the report reads the system's name; tests point it at a fixture.
    void setOsReleasePath(const QString &path) { m_osReleasePath = path; }

    // Runs unless the last run finished less than 60 seconds ago.
    void refreshIfStale();
    // The launch hook of "--doctor-print": a run of the program's store (built only when the
    // flag is there), whose end prints the report and ends the process. Only an argument equal
    // to the flag counts.
    static void runPrintIfRequested(const std::function<DoctorStore &()> &store);
    // Starts a run unless one is in progress.
    void run();
    // "brew doctor", unless it is running already.
    void runDeep();
    QString markdown() const;

    // The evaluation runs on the main thread on a copy of the check with emptied details and
    // fixes, and only while `generation` is current. Main thread.
    void apply(const QString &id, int generation, Evaluation evaluate);
    // The same from any thread. `guard` is the store's, made on the main thread while it lived
    // (QPointer<QObject>(store)): a run that outlives the store touches nothing of it.
    static void apply(const QPointer<QObject> &guard, DoctorStore *store, const QString &id, int generation,
                      Evaluation evaluate);
    // The end of a run (main thread).
    void finish(int generation);

    // Shared routines of the probes, usable from any thread.
    // The login shell's clean environment for the real home, and the SSH agent's socket.
    static CommandRunner::Environment probeEnvironment(const QString &shell);
    static bool socketAccepts(const QString &path);
    static std::optional<bool> gatekeeperEnabled();
    static QList<DoctorSshKey> sshKeys(const QString &home);
    static QStringList shellFrameworks(const DoctorProbe::Result &probe, const QString &home);
    // The first of the Homebrew places (Apple Silicon, Intel, Linux) that holds an executable.
    static std::optional<QString> brewPath();
    // Whether this is the system the developer-tools checks are about: its switch (xcode-select)
    // is there.
    static bool macSystem();
    // A program name found in PATH, or an absolute path that exists.
    static bool toolFound(const QString &nameOrPath);
    // The report's system line from an os-release file: its PRETTY_NAME and the machine's
    // architecture ("Debian GNU/Linux 12 (bookworm) · x86_64"); empty when the file says nothing.
    static QString machineLine(const QString &osReleasePath);

    // The nine probes of one run.
    static void startProbes(DoctorStore &store, int generation);
    // Ends the commands every run's probes still wait for and waits up to `seconds` for their
    // threads to end; whether they all did. At the application's end, before its statics go.
    static bool endProbes(double seconds);

Q_SIGNALS:
    void changed();

private:
    void applyNow(const QString &id, int generation, const Evaluation &evaluate);
    void publish();

    QList<DoctorCheck> m_checks;
    bool m_running = false;
    std::optional<QDateTime> m_lastRun;
    double m_lastRunClock = 0;
    bool m_deepRunning = false;
    std::optional<QString> m_message;
    int m_generation = 0;
    std::optional<QStringList> m_brewWarnings;
    QString m_home;
    bool m_arm64 = false;
    DoctorTiming m_timing;
    Work m_work;
    QString m_osReleasePath = QStringLiteral("/etc/os-release");
};
