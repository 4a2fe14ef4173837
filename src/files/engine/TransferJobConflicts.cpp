#include "files/engine/TransferJob.h"

#include "files/engine/TransferPaths.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "shared/FileErrorText.h"

#include <QCoreApplication>
#include <QThread>

#include <cerrno>
#include <future>

namespace {
using namespace TransferPaths;
} // namespace

ConflictChoice TransferJob::chooseFor(const ConflictStep &step)
{
    if (m_policy)
        return *m_policy;
    if (const std::optional<ConflictChoice> preset = m_conflicts ? m_conflicts->preset() : std::nullopt)
        return *preset;
    return askConflict(step.source, step.target, step.bothFolders());
}

ConflictChoice TransferJob::askConflict(const Path &source, const Path &destination, bool bothFolders)
{
    const std::shared_ptr<ConflictDelegate> delegate = m_conflicts;
    // Never from the main thread: waiting there for the main queue would wait for itself.
    if (!delegate || promptsClosed()
        || (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()))
        return ConflictChoice::skip;
    auto promise = std::make_shared<std::promise<ConflictAnswer>>();
    std::future<ConflictAnswer> answer = promise->get_future();
    const ConflictQuestion question{source, destination, bothFolders};
    Dispatch::mainAsync([promise, delegate, question] {
        // Questions never nest: another job's question or alert is closed first.
        Dialogs::whenNoModal(nullptr, [promise, delegate, question] {
            promise->set_value(promptsClosed() ? ConflictAnswer{} : delegate->answer(question));
        });
    });
    if (m_questionQueued)
        m_questionQueued();
    const ConflictAnswer got = answer.get();
    // A question closed by the quit answers nothing.
    if (promptsClosed())
        return ConflictChoice::skip;
    if (got.applyToRest)
        m_policy = got.choice;
    return got.choice;
}

ConflictStep::ConflictStep(TransferJob &job, const Path &source, const Path &target, bool sameVolume, bool topLevel)
    : source(source)
    , target(target)
    , sourceIsFolder(TransferJob::isDirectory(source))
    , existingIsFolder(TransferJob::isDirectory(target))
    , m_job(job)
    , m_sameVolume(sameVolume)
    , m_topLevel(topLevel)
{
}

bool ConflictStep::fail(const QString &line)
{
    m_job.m_errors.append(line);
    return false;
}

void ConflictStep::mergeFolders()
{
    // What a killed replacement of this name left beside it goes first, as for any item this job
    // writes there (an old item swapped out goes to the Trash).
    if (m_topLevel)
        m_job.prepareFolder(tjParent(target));
    m_job.mergeFolder(source, target, m_sameVolume);
}

void ConflictStep::countAsDone()
{
    qint64 bytes = 0;
    qint64 files = 0;
    if (m_job.kind == TransferKind::move && m_sameVolume)
        files = 1;
    else
        m_job.measure(source, bytes, files, false);
    std::lock_guard lock(m_job.m_lock);
    m_job.m_doneBytes += bytes;
    m_job.m_doneFiles += files;
}

void ConflictStep::reportCaseTwin(const Path &twin)
{
    m_job.addCaseTwin(source, twin);
}

namespace ConflictSteps {

bool replace(ConflictStep &step)
{
    // Reached through a link to its own folder, "the existing item" is the source itself.
    if (tjReplacesItself(step.source, step.target))
        return step.fail(QStringLiteral("“") + tjName(step.source) + QStringLiteral("” kendisiyle değiştirilemez."));
    if (step.bothFolders()) {
        step.mergeFolders();
        return false;
    }
    step.replacing = true;
    return true;
}

bool skip(ConflictStep &step)
{
    // Not the item the user was told of by its name: another one, told apart only by case.
    if (const std::optional<QByteArray> twin = tjCaseTwin(step.target))
        step.reportCaseTwin(*twin);
    else
        step.countAsDone();
    return false;
}

bool keepBoth(ConflictStep &step)
{
    const std::optional<QByteArray> beside = tjNumberedName(step.target, step.sourceIsFolder);
    if (!beside)
        return step.fail(FileErrorText::message(FileError::posixDomain, EEXIST, tjDisplay(step.source)));
    step.target = *beside;
    return true;
}

} // namespace ConflictSteps
