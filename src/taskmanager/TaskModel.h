#pragma once

#include "platform/AppActivation.h"
#include "taskmanager/ProcNode.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Desktop;
class ProcessTable;

// The task manager's process model. Sampling runs only while asked to (the main window shows
// the processes tab); the interval follows whether the window is in front. Everything runs on
// the main thread.
class TaskModel : public QObject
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
    };

    static constexpr quint64 portsTTL = 10'000'000'000ULL;
    static const QStringList &systemPrefixes();

    explicit TaskModel(QObject *parent = nullptr);
    // Tables and desktops are not owned; nullptr means the shared ones.
    TaskModel(ProcessTable *table, Desktop *desktop, QObject *parent = nullptr);
    ~TaskModel() override;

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
    // `start` is the start time of the process as the caller saw it (ProcNode::start): nothing
    // happens when the id now names another process.
    void endTask(qint32 pid, quint64 start);
    void endTree(qint32 pid, quint64 start);
    QImage icon(const ProcNode &node);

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

private:
    struct Sample;
    std::shared_ptr<Meta> meta(qint32 pid, const Sample &sample);
    void loadDetails(qint32 pid, Meta &meta);
    std::optional<ProcNode> makeNode(Sample &sample, qint32 pid, int depth);
    void rebuildApps();
    void refreshSoon();
    void signalProcess(const ProcNode &node);
    void observeWorkspace(bool on);

    ProcessTable *m_table;
    Desktop *m_desktop;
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
    QHash<qint32, QImage> m_icons;
    QHash<QString, QImage> m_bundleIcons;
    QHash<qint32, quint64> m_lastCPU;
    quint64 m_lastTime = 0;
    quint64 m_timerGeneration = 0;
    bool m_timerActive = false;
    QList<QMetaObject::Connection> m_workspaceObservers;
    quint32 m_me = 0;
    qint32 m_selfPID = 0;
    QString m_home;
    std::vector<Raw> m_lastRecords;
};
