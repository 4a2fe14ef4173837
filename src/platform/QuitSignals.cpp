#include "platform/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_quitPipe[2] = {-1, -1};
std::atomic<int> g_quitWakers[4] = {-1, -1, -1, -1};

void onQuitSignal(int)
{
    for (std::atomic<int> &waker : g_quitWakers) {
        const quint64 one = 1;
        if (const int fd = waker.load(); fd >= 0)
            [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_quitPipe[1], &byte, 1);
}

} // namespace

namespace QuitSignals {

void install()
{
    if (g_quitPipe[0] >= 0 || !QCoreApplication::instance())
        return;
    if (::pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
        char buffer[16];
        while (::read(g_quitPipe[0], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

void alsoWake(int eventFd)
{
    for (std::atomic<int> &waker : g_quitWakers) {
        int expected = -1;
        if (waker.compare_exchange_strong(expected, eventFd))
            return;
    }
}

} // namespace QuitSignals
