#include "platform/QuitSignals.h"

#include "platform/ReadWatch.h"

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

int g_quitPipe[2] = {-1, -1};
std::atomic<int> g_quitWakers[4] = {-1, -1, -1, -1};
int g_deadline = -1; // eventfd of the thread that ends a process whose quit does not finish
std::atomic<int> g_signal{0};
std::atomic<int> g_graceMs{5000};
std::atomic<void (*)()> g_firstSignalHook{nullptr};

// Ends the process by `sig`, as if it had no handler: a service manager reads that as a clean
// stop, where an exit status of 128 + sig would be a failure. Raised in this very thread, with
// the signal let through here: sent to the process instead, it could stay pending (blocked in
// this thread, which runs a handler, and in a thread still running the first signal's) while the
// fallback below ended the process first.
void endBy(int sig)
{
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(sig, &plain, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    // A signal already pending is delivered here at once, and ends the process.
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
    ::_exit(128 + sig); // not reached: a default-action quit signal ends the process
}

void onQuitSignal(int sig)
{
    // A second signal while the first is still being answered ends the process at once.
    int none = 0;
    if (!g_signal.compare_exchange_strong(none, sig))
        endBy(sig);
    if (void (*hook)() = g_firstSignalHook.load())
        hook();
    const quint64 one = 1;
    for (std::atomic<int> &waker : g_quitWakers) {
        if (const int fd = waker.load(); fd >= 0)
            [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
    }
    if (g_deadline >= 0)
        [[maybe_unused]] const ssize_t n = ::write(g_deadline, &one, sizeof one);
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_quitPipe[1], &byte, 1);
}

// Waits for the first quit signal, then gives the event loop the grace to finish; a process
// still there after it (a long task on the main thread, a hung shutdown) ends by the signal.
void deadlineThread(int fd)
{
    quint64 value = 0;
    while (::read(fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
    const int ms = g_graceMs.load();
    timespec rest{ms / 1000, long(ms % 1000) * 1000000L};
    while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
    endBy(g_signal.load() > 0 ? g_signal.load() : SIGTERM);
}

} // namespace

namespace QuitSignals {

void install()
{
    if (g_quitPipe[0] >= 0 || !QCoreApplication::instance())
        return;
    if (::pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_deadline = ::eventfd(0, EFD_CLOEXEC);
    if (g_deadline >= 0)
        std::thread(deadlineThread, g_deadline).detach();
    new LoopDescriptor(
        g_quitPipe[0],
        [] {
            char buffer[16];
            while (::read(g_quitPipe[0], buffer, sizeof buffer) > 0) {
            }
            QCoreApplication::quit();
        },
        QCoreApplication::instance());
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

void setGraceMilliseconds(int milliseconds)
{
    g_graceMs.store(milliseconds);
}

void setFirstSignalHookForTests(void (*hook)())
{
    g_firstSignalHook.store(hook);
}

} // namespace QuitSignals
