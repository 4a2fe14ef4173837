#include "files/engine/FilesTransferCommand.h"

#include "files/engine/FilesFlags.h"
#include "files/engine/TransferJob.h"
#include "platform/Dispatch.h"

#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_ftcWake[2] = {-1, -1};

// Only wakes the main loop; the cancel itself runs there.
void ftcOnSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_ftcWake[1], &byte, 1);
    errno = saved;
}

// An argument's bytes as an absolute path: a name need not be valid UTF-8.
QByteArray ftcAbsolute(const char *argument)
{
    const QByteArray path(argument);
    if (path.startsWith('/'))
        return path;
    char *cwd = ::getcwd(nullptr, 0);
    const QByteArray folder = cwd ? QByteArray(cwd) : QByteArray("/");
    ::free(cwd);
    return (folder.endsWith('/') ? folder : folder + '/') + path;
}

} // namespace

namespace FilesTransferCommand {

std::optional<int> runIfRequested(int argc, char **argv, Before before)
{
    int at = -1;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], FilesFlags::transfer.name) == 0) {
            at = i;
            break;
        }
    if (at < 0)
        return std::nullopt;

    bool throttle = false;
    std::optional<ConflictChoice> conflict = ConflictChoice::skip;
    for (int i = 1; i < at; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == FilesFlags::throttle.text()) {
            throttle = true;
        } else if (arg == FilesFlags::conflict.text() && i + 1 < at) {
            conflict = ConflictChoices::fromRawValue(QString::fromLocal8Bit(argv[++i]));
            if (!conflict) {
                QStringList names = ConflictChoices::rawValues();
                const QString last = names.takeLast();
                std::fprintf(stderr, "Tessaran: --files-conflict %s ya da %s olmalı\n",
                             names.join(QStringLiteral(", ")).toUtf8().constData(), last.toUtf8().constData());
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
    const QUrl destination = FileSystem::urlFromNative(ftcAbsolute(argv[at + 2]));
    QList<QUrl> sources;
    for (int i = at + 3; i < argc; ++i)
        sources.append(FileSystem::urlFromNative(ftcAbsolute(argv[i])));

    TransferJob::setThrottle(throttle);
    if (::pipe2(g_ftcWake, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("Tessaran: pipe2");
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = ftcOnSignal;
    ::sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);

    auto job = std::make_shared<TransferJob>(sources, destination, *kind);
    // Nobody to ask: every conflict takes the preset.
    job->setConflicts(std::make_shared<PresetConflictAnswer>(*conflict));
    QElapsedTimer clock;
    clock.start();
    // Woken by the job's end and by a signal, never by a timer of its own.
    QEventLoop loop;
    QSocketNotifier wake(g_ftcWake[0], QSocketNotifier::Read);
    QObject::connect(&wake, &QSocketNotifier::activated, &loop, [&] {
        char bytes[16];
        while (::read(g_ftcWake[0], bytes, sizeof bytes) > 0) {
        }
        job->cancel(); // "İptal"
    });
    // Started without the transfer center: its end of a job (undo, the cut, the change notice,
    // the alert, the panel and its timer) has no reader in a run without windows.
    job->start([&loop] { loop.quit(); });
    loop.exec();
    const double seconds = before.seconds + double(clock.nsecsElapsed()) / 1e9;
    const TransferJob::Snapshot s = job->snapshot();
    for (const QString &line : job->errors() + job->notes())
        std::printf("%s\n", line.toUtf8().constData());
    std::printf("files-transfer %s items=%lld/%lld bytes=%lld/%lld errors=%lld cancelled=%d seconds=%.3f\n",
                TransferKinds::rawValue(*kind).toUtf8().constData(), qlonglong(before.items + s.doneFiles),
                qlonglong(before.items + s.totalFiles), qlonglong(before.bytes + s.doneBytes),
                qlonglong(before.bytes + s.totalBytes), qlonglong(job->errors().size()),
                job->isCancelled() ? 1 : 0, seconds);
    std::fflush(stdout);
    return job->errors().isEmpty() && !job->isCancelled() ? 0 : 1;
}

} // namespace FilesTransferCommand
