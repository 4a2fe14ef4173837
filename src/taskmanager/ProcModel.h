#pragma once

#include "platform/AppActivation.h"
#include "platform/Dispatch.h"
#include "taskmanager/ProcNode.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class ProcessTable;

// The processes of the task manager as trees: sampled from the process table, grouped under the
// applications the desktop names (none here: the task model below asks the desktop) and the
// user's background roots. Draws nothing, so "--taskmgr-print" runs it without the window
// libraries. Sampling runs only while asked to; the interval follows whether the window is in
// front. Everything runs on the main thread.
class ProcModel : public QObject
{
    Q_OBJECT

public:
    // One process as read in one sample.
    struct Raw
    {
        qint32 pid = 0;
        qint32 ppid = 0;
        quint32 uid = 0;
        quint64 start = 0; // µs since 1970; 0 after a short read
        QString name;
        quint64 cpuNanos = 0;
        quint64 memory = 0;
        bool hasTask = false;
    };

    // The detail cache entry of one live process (same id and start time).
    struct Meta
    {
        quint64 start = 0;
        std::optional<QString> path;
        std::optional<QStringList> args;
        std::optional<QString> cwd;
        QList<quint16> ports;
        quint64 portsAt = 0; // uptime ns of the last port read; 0: never
        bool argsLoaded = false;
        // The developer tool the names below were found to be; asked again when a name changes.
        bool devChecked = false;
        QString devName, devKernelName;
        std::optional<DevKind> dev;
    };

    static constexpr quint64 portsTTL = 10'000'000'000ULL;
    static const QStringList &systemPrefixes();

    // The table is not owned.
    explicit ProcModel(ProcessTable &table, QObject *parent = nullptr);
    ~ProcModel() override;

    const ProcSnapshot &snapshot() const { return m_snapshot; }
    quint64 usedMemory() const { return m_usedMemory; }
    bool running() const { return m_running; }
    double interval() const { return m_interval; }
    // Tolerance of the current timer: a quarter of its interval.
    double timerTolerance() const { return m_interval / 4; }
    bool foreground() const { return m_foreground; }
    quint64 totalMemory() const { return m_totalMemory; }
    int onlineCPUs() const;
    ProcessTable &table() const { return *m_table; }

    void setRunning(bool running);
    void setForeground(bool foreground);
    void sample();
    void schedule();
    void invalidateApps();

    static double interval(bool foreground, bool lowPower);
    static quint64 roundMemory(quint64 bytes);
    static const ProcNode *find(qint32 pid, const QList<ProcNode> &trees);
    static QList<ProcNode> flatten(const ProcNode &node);
    static QString label(const QStringList &args, const QString &name, DevKind kind);
    // The last path component of the working folder, unless unknown, "/" or the home folder.
    static std::optional<QString> project(const std::optional<QString> &cwd, const QString &home);

    std::optional<ProcNode> node(qint32 pid) const;
    bool canEnd(qint32 pid) const;
    // The records of the last sample, in the kernel's order (for "--taskmgr-print").
    const std::vector<Raw> &lastRecords() const { return m_lastRecords; }
    // "--taskmgr-print": two samples a second apart, printed; then the process ends.
    void runPrintIfRequested();
    QStringList printLines() const;

Q_SIGNALS:
    void runningChanged(bool running);
    void snapshotChanged();
    void usedMemoryChanged(quint64 bytes);
    void intervalChanged(double seconds);

protected:
    // The desktop's regular applications by process id, asked again after a launch or an end;
    // none without a desktop.
    virtual std::map<qint32, QString> regularApplications() { return {}; }
    // Word of launches and ends while sampling runs; nothing to watch without a desktop.
    virtual void observeApplications(bool on) { Q_UNUSED(on); }
    void signalProcess(const ProcNode &node);
    void refreshSoon();
    qint32 selfPid() const { return m_selfPID; }

private:
    struct Sample;
    std::shared_ptr<Meta> meta(qint32 pid, const Sample &sample);
    void loadDetails(qint32 pid, Meta &meta);
    static std::optional<DevKind> devKind(Meta &meta, const QString &name, const QString &kernelName);
    std::optional<ProcNode> makeNode(Sample &sample, qint32 pid, int depth);
    void rebuildApps();
    void tick();

    ProcessTable *m_table;
    ProcSnapshot m_snapshot;
    quint64 m_usedMemory = 0;
    bool m_running = false;
    double m_interval = 2;
    bool m_foreground = true;
    quint64 m_totalMemory = 0;
    QHash<qint32, std::shared_ptr<Meta>> m_meta;
    QSet<qint32> m_foreign;
    std::optional<std::map<qint32, QString>> m_apps;
    AppActivation::Policy m_appsPolicy = AppActivation::Policy::accessory; // when m_apps was built
    QHash<qint32, quint64> m_lastCPU;
    quint64 m_lastTime = 0;
    Dispatch::MainTimer m_timer;
    quint32 m_me = 0;
    qint32 m_selfPID = 0;
    QString m_home;
    std::vector<Raw> m_lastRecords;
};
