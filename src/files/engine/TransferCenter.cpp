#include "files/engine/TransferCenter.h"

#include "files/engine/FileOps.h"
#include "files/engine/FilesClipboard.h"
#include "files/engine/FilesUndo.h"
#include "files/engine/PathResolver.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <limits>

TransferCenter::TransferCenter(FileOps &ops, FilesUndo &undo, FilesClipboard &clipboard)
    : m_ops(ops), m_undo(undo), m_clipboard(clipboard)
{
}

TransferCenter::~TransferCenter() = default;

void TransferCenter::setPanelHost(std::unique_ptr<TransferPanelHost> host)
{
    m_panelHost = std::move(host);
}

QString TransferCenter::errorMessage(const QStringList &errors)
{
    QString text = errors.mid(0, maxErrorLines).join(QLatin1Char('\n'));
    if (errors.size() > maxErrorLines)
        text += QStringLiteral("\n… ve ") + QString::number(errors.size() - maxErrorLines) + QStringLiteral(" hata daha");
    return text;
}

void TransferCenter::add(std::shared_ptr<TransferJob> job)
{
    if (!job->conflicts())
        job->setConflicts(m_conflicts);
    if (!job->hasTrash())
        job->setTrash([&ops = m_ops](const QByteArray &path) { return ops.moveToTrash(path); });
    if (!m_started) {
        m_started = true;
        m_start0 = Dispatch::now();
    }
    m_jobs.append(job);
    m_meters.insert(job->id, SpeedMeter{});
    if (!m_timerRunning) {
        m_timerRunning = true;
        scheduleRefresh();
    }
    const QPointer<TransferCenter> self(this);
    job->start([self, job] {
        if (self)
            self->endJob(job);
    });
    Dispatch::mainAfter(panelDelay, [self, job] {
        if (self)
            self->showPanel(job);
    });
    Q_EMIT changed();
}

void TransferCenter::scheduleRefresh()
{
    const quint64 generation = m_timerGeneration;
    const QPointer<TransferCenter> self(this);
    Dispatch::mainAfter(refreshInterval, [self, generation] {
        if (!self || !self->m_timerRunning || generation != self->m_timerGeneration)
            return;
        self->refresh();
        self->scheduleRefresh();
    });
}

void TransferCenter::refresh()
{
    const double t = Dispatch::now() - m_start0;
    for (const auto &job : m_jobs) {
        auto it = m_meters.find(job->id);
        if (it == m_meters.end())
            continue;
        it->record(job->snapshot().doneBytes, t);
    }
    ++m_tick;
    Q_EMIT changed();
}

double TransferCenter::speed(const TransferJob &job) const
{
    const auto it = m_meters.constFind(job.id);
    return it == m_meters.constEnd() ? 0.0 : it->bytesPerSecond();
}

double TransferCenter::remaining(const TransferJob &job) const
{
    const auto it = m_meters.constFind(job.id);
    if (it == m_meters.constEnd())
        return std::numeric_limits<double>::infinity();
    const TransferJob::Snapshot s = job.snapshot();
    return it->secondsRemaining(s.totalBytes, s.doneBytes);
}

void TransferCenter::cancelAll()
{
    for (const auto &job : m_jobs)
        job->cancel();
}

void TransferCenter::finishForQuit()
{
    m_quitting = true;
    TransferJob::setPromptsClosed(true);
    cancelAll();
    // A cancelled job stops at its next block or entry; its end comes through the main queue.
    while (!m_jobs.isEmpty()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!m_jobs.isEmpty())
            QThread::msleep(2);
    }
    TransferJob::setPromptsClosed(false);
    m_quitting = false;
}

void TransferCenter::showPanel(const std::shared_ptr<TransferJob> &job)
{
    if (job->isFinished())
        return;
    if (m_panelHost)
        m_panelHost->show();
}

void TransferCenter::endJob(const std::shared_ptr<TransferJob> &job)
{
    job->markFinished();
    if (job->ending()) {
        job->ending()(*job);
        finish(job);
        return;
    }
    if (!job->undoPairs().isEmpty())
        m_undo.registerRecord(FileUndoRecord::move(job->undoPairs()));
    if (!job->created().isEmpty())
        m_undo.registerRecord(FileUndoRecord::create(job->created()));
    if (job->kind == TransferKind::move)
        m_clipboard.clearCut();
    m_ops.postDidChange(job->lastCreated());
    if (job->errors().isEmpty() && job->notes().isEmpty()) {
        finish(job);
        return;
    }
    // Alerts never nest: with a conflict prompt up, the alert waits for it to close.
    const QPointer<TransferCenter> self(this);
    Dialogs::whenNoModal(this, [self, job] {
        if (!self)
            return;
        if (job->errors().isEmpty()) {
            // Nothing failed: the summary has only what the user should know of the result.
            if (self->m_quitting)
                Log::info(QStringLiteral("files"), job->notes().join(QStringLiteral("; ")));
            else
                self->m_ops.showNotice(job->notes().join(QLatin1Char('\n')),
                                       job->kind == TransferKind::copy
                                           ? QStringLiteral("Kopyalama tamamlandı")
                                           : QStringLiteral("Taşıma tamamlandı"));
            self->finish(job);
            return;
        }
        const QString title = job->kind == TransferKind::copy ? QStringLiteral("Bazı öğeler kopyalanamadı")
                                                              : QStringLiteral("Bazı öğeler taşınamadı");
        const QString notes = job->notes().isEmpty()
                                  ? QString()
                                  : QStringLiteral("\n\n") + job->notes().join(QLatin1Char('\n'));
        if (self->m_quitting) // nobody is left to read an alert
            Log::error(QStringLiteral("files"),
                       title + QStringLiteral(": ") +
                           (job->errors() + job->notes()).join(QStringLiteral("; ")));
        else
            self->m_ops.showError(errorMessage(job->errors()) + notes, title);
        self->finish(job);
    });
}

void TransferCenter::finish(const std::shared_ptr<TransferJob> &job)
{
    m_jobs.removeIf([&](const std::shared_ptr<TransferJob> &j) { return j->id == job->id; });
    m_meters.remove(job->id);
    if (m_jobs.isEmpty()) {
        m_timerRunning = false;
        ++m_timerGeneration;
        if (m_panelHost)
            m_panelHost->hide();
    }
    Q_EMIT changed();
}
