#include "files/engine/FilesTransferCommand.h"

#include "files/engine/FileOps.h"
#include "files/engine/TransferCenter.h"
#include "files/engine/TransferJob.h"
#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<bool> g_ftcStop{false};

void ftcOnSignal(int)
{
    g_ftcStop = true;
}

} // namespace

namespace FilesTransferCommand {

std::optional<int> runIfRequested(int argc, char **argv)
{
    int at = -1;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--files-transfer") == 0) {
            at = i;
            break;
        }
    if (at < 0)
        return std::nullopt;

    bool throttle = false;
    std::optional<ConflictChoice> conflict = ConflictChoice::skip;
    for (int i = 1; i < at; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--files-throttle")) {
            throttle = true;
        } else if (arg == QLatin1String("--files-conflict") && i + 1 < at) {
            const QString value = QString::fromLocal8Bit(argv[++i]);
            conflict = value == QLatin1String("replace")    ? std::optional(ConflictChoice::replace)
                       : value == QLatin1String("skip")     ? std::optional(ConflictChoice::skip)
                       : value == QLatin1String("keepBoth") ? std::optional(ConflictChoice::keepBoth)
                                                            : std::nullopt;
            if (!conflict) {
                std::fprintf(stderr, "Tessaran: --files-conflict replace, skip ya da keepBoth olmalı\n");
                return 2;
            }
        }
    }
    const std::optional<TransferKind> kind =
        at + 1 < argc ? TransferKinds::fromRawValue(QString::fromLocal8Bit(argv[at + 1])) : std::nullopt;
    if (!kind) {
        std::fprintf(stderr, "Tessaran: --files-transfer copy ya da move olmalı\n");
        return 2;
    }
    if (at + 3 >= argc) {
        std::fprintf(stderr, "Tessaran: --files-transfer için HEDEF ve en az bir KAYNAK gerekir\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString destination = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[at + 2]));
    QList<QUrl> sources;
    for (int i = at + 3; i < argc; ++i)
        sources.append(QUrl::fromLocalFile(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[i]))));

    TransferJob::setThrottle(throttle);
    TransferJob::presetConflictChoice = conflict;
    FileOps::errorCapture = QStringList();
    struct sigaction action {};
    action.sa_handler = ftcOnSignal;
    ::sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);

    auto job = std::make_shared<TransferJob>(sources, QUrl::fromLocalFile(destination), *kind);
    QElapsedTimer clock;
    clock.start();
    TransferCenter::shared().add(job);
    bool cancelled = false;
    while (!TransferCenter::shared().jobs().isEmpty()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (g_ftcStop && !cancelled) {
            cancelled = true; // "İptal"
            job->cancel();
        }
        QThread::msleep(2);
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const TransferJob::Snapshot s = job->snapshot();
    for (const QString &line : job->errors)
        std::printf("%s\n", line.toUtf8().constData());
    std::printf("files-transfer %s items=%lld/%lld bytes=%lld/%lld errors=%lld cancelled=%d seconds=%.3f\n",
                TransferKinds::rawValue(*kind).toUtf8().constData(), qlonglong(s.doneFiles), qlonglong(s.totalFiles),
                qlonglong(s.doneBytes), qlonglong(s.totalBytes), qlonglong(job->errors.size()),
                job->isCancelled() ? 1 : 0, seconds);
    std::fflush(stdout);
    return job->errors.isEmpty() && !job->isCancelled() ? 0 : 1;
}

} // namespace FilesTransferCommand
