#pragma once

#include "files/engine/FileFormat.h"
#include "files/engine/TransferJob.h"

#include <QHash>
#include <QObject>
#include <QUuid>

#include <memory>

class FileOps;
class FilesClipboard;
class FilesUndo;

// What the center needs of the transfer panel, which lives in the widget layer.
class TransferPanelHost
{
public:
    virtual ~TransferPanelHost() = default;
    virtual void show() = 0; // in front, without focus
    virtual void hide() = 0;
};

// The running copy and move jobs: starts them, meters them, shows the panel after 0.5 s and ends
// them on the main thread (undo, cut cleared after a move, change notice, one error alert).
// A job's Trash is `ops`'s, its undo goes to `undo`, its alert through `ops`, and the cut it
// moved is cleared on `clipboard`.
class TransferCenter : public QObject
{
    Q_OBJECT

public:
    static constexpr double refreshInterval = 0.1;
    static constexpr double panelDelay = 0.5;
    static constexpr int maxErrorLines = 8;

    TransferCenter(FileOps &ops, FilesUndo &undo, FilesClipboard &clipboard);
    ~TransferCenter() override;

    void setPanelHost(std::unique_ptr<TransferPanelHost> host); // nullptr: no panel

    // Who answers the name conflicts of the jobs added from now on (a job may bring its own);
    // none: they are skipped.
    void setConflictDelegate(std::shared_ptr<ConflictDelegate> delegate) { m_conflicts = std::move(delegate); }
    const std::shared_ptr<ConflictDelegate> &conflictDelegate() const { return m_conflicts; }

    const QList<std::shared_ptr<TransferJob>> &jobs() const { return m_jobs; }
    qint64 tick() const { return m_tick; }
    void add(std::shared_ptr<TransferJob> job);
    double speed(const TransferJob &job) const;
    double remaining(const TransferJob &job) const;
    // Cancels every job; a waiting prompt is answered "skip".
    void cancelAll();
    // At quit: cancels every job, answers every prompt "skip" from now on and runs the main
    // queue until each job has ended (undo, notices; errors go to the log, not to an alert).
    void finishForQuit();

    // The end-of-job alert's text: at most 8 lines, then "… ve N hata daha".
    static QString errorMessage(const QStringList &errors);

Q_SIGNALS:
    void changed();

private:
    void refresh();
    void scheduleRefresh();
    void showPanel(const std::shared_ptr<TransferJob> &job);
    void endJob(const std::shared_ptr<TransferJob> &job);
    void finish(const std::shared_ptr<TransferJob> &job);

    FileOps &m_ops;
    FilesUndo &m_undo;
    FilesClipboard &m_clipboard;
    std::unique_ptr<TransferPanelHost> m_panelHost;
    QList<std::shared_ptr<TransferJob>> m_jobs;
    std::shared_ptr<ConflictDelegate> m_conflicts;
    QHash<QUuid, SpeedMeter> m_meters;
    qint64 m_tick = 0;
    bool m_timerRunning = false;
    quint64 m_timerGeneration = 0;
    double m_start0 = 0;
    bool m_started = false;
    bool m_quitting = false;
};
