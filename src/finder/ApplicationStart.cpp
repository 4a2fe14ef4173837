#include "ApplicationStart.h"

#include "platform/AppPaths.h"
#include "platform/Bundle.h"
#include "platform/CommandChannel.h"
#include "platform/Process.h"
#include "shared/AppIdentity.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// While held, no other extension starts the application: the runtime folder the started copy
// will listen in, locked whole.
class StartLock
{
public:
    StartLock()
    {
        const std::optional<QString> folder = AppPaths::makeRuntimeDir();
        if (!folder)
            return; // the application will say why it cannot listen; no lock to take meanwhile
        m_fd =
            ::open(QFile::encodeName(*folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~StartLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // lets the lock go
    }
    StartLock(const StartLock &) = delete;
    StartLock &operator=(const StartLock &) = delete;

private:
    int m_fd = -1;
};

// The started application lives on its own; a thread of ours collects it should it end while we
// are still here.
void startLetGo(std::unique_ptr<Process> child)
{
    std::thread([process = std::shared_ptr<Process>(std::move(child))] { process->wait(); }).detach();
}

} // namespace

namespace ApplicationStart {

std::optional<QString> program(const QString &extension)
{
    QDir folder(extension);
    if (!folder.cdUp() || folder.dirName() != QLatin1String("PlugIns") || !folder.cdUp() ||
        folder.dirName() != QLatin1String("Contents") || !folder.cdUp())
        return std::nullopt;
    const std::optional<Bundle> application = Bundle::atPath(folder.absolutePath());
    if (!application)
        return std::nullopt;
    if (std::optional<QString> launcher = application->launcher())
        return launcher;
    return application->executablePath();
}

std::optional<QString> startAndWait(const QString &program, const QString &folder, double timeout)
{
    const StartLock lock;
    // Started meanwhile by the command chosen before this one, or by the user.
    if (CommandChannel::listeningSocket())
        return std::nullopt;

    Process::Launch launch;
    launch.program = program;
    launch.workingDirectory = folder; // not the file manager's: that may be a volume to eject
    launch.captureOutput = false;
    launch.discardOutput = true; // our output may be a pipe that closes when we end
    launch.newSession = true;    // outlives the file manager's process group
    QString error;
    std::unique_ptr<Process> child = Process::spawn(launch, &error);
    if (!child)
        return AppIdentity::productName + QStringLiteral(" başlatılamadı: ") + program +
               QStringLiteral(": ") + error;

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (CommandChannel::listeningSocket()) {
            startLetGo(std::move(child));
            return std::nullopt;
        }
        if (child->poll()) {
            const QString how =
                child->endedBySignal() ? QStringLiteral("sinyal %1") : QStringLiteral("çıkış kodu %1");
            return AppIdentity::productName + QStringLiteral(" başladı ama komut almadan kapandı (") +
                   how.arg(child->terminationStatus()) + QLatin1Char(')');
        }
        if (double(clock.elapsed()) / 1000.0 >= timeout) {
            startLetGo(std::move(child));
            return AppIdentity::productName +
                   QStringLiteral(" %1 saniyede komut almaya hazır olmadı").arg(timeout);
        }
        ::poll(nullptr, 0, 20); // a start takes a second or more: looking 50 times a second is plenty
    }
}

} // namespace ApplicationStart
