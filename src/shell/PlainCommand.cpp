#include "shell/PlainCommand.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_pcStop = 0;

void pcOnSignal(int)
{
    g_pcStop = 1;
}

void pcSetSignals(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

} // namespace

namespace PlainCommand {

bool isPlainTransfer(int argc, char **argv, const char *kind)
{
    if (argc < 5 || std::strcmp(argv[1], "--files-transfer") != 0 || std::strcmp(argv[2], kind) != 0)
        return false;
    for (int i = 3; i < argc; ++i)
        if (argv[i][0] == '-' || (argv[i][0] == '/' && argv[i][1] == '/'))
            return false;
    return true;
}

double now()
{
    timespec at{};
    ::clock_gettime(CLOCK_MONOTONIC, &at);
    return double(at.tv_sec) + double(at.tv_nsec) / 1e9;
}

char *cleanPath(const char *argument)
{
    char *cwd = argument[0] == '/' ? nullptr : ::getcwd(nullptr, 0);
    const char *folder = argument[0] == '/' ? "" : (cwd ? cwd : "/");
    const size_t total = std::strlen(folder) + std::strlen(argument) + 2;
    char *whole = static_cast<char *>(std::malloc(total));
    char *clean = static_cast<char *>(std::malloc(total + 1));
    if (!whole || !clean) {
        std::free(cwd);
        std::free(whole);
        std::free(clean);
        return nullptr;
    }
    std::snprintf(whole, total, "%s/%s", folder, argument);
    std::free(cwd);
    size_t length = 0;
    for (const char *part = whole; *part;) {
        const char *end = std::strchr(part, '/');
        const size_t size = end ? size_t(end - part) : std::strlen(part);
        if (size == 2 && part[0] == '.' && part[1] == '.') {
            while (length > 0 && clean[length - 1] != '/')
                --length;
            if (length > 0)
                --length;
        } else if (size > 0 && !(size == 1 && part[0] == '.')) {
            clean[length++] = '/';
            std::memcpy(clean + length, part, size);
            length += size;
        }
        part = end ? end + 1 : part + size;
    }
    if (length == 0)
        clean[length++] = '/';
    clean[length] = 0;
    std::free(whole);
    return clean;
}

char *childPath(const char *folder, const char *name)
{
    const size_t folderSize = std::strlen(folder);
    const size_t size = folderSize + std::strlen(name) + 2;
    char *path = static_cast<char *>(std::malloc(size));
    if (path)
        std::snprintf(path, size, folderSize > 0 && folder[folderSize - 1] == '/' ? "%s%s" : "%s/%s", folder, name);
    return path;
}

bool sameOrInside(const char *path, const char *ancestor)
{
    const size_t size = std::strlen(ancestor);
    return std::strncmp(path, ancestor, size) == 0 && (path[size] == 0 || path[size] == '/');
}

int pathOrder(const void *a, const void *b)
{
    const unsigned char *x = *static_cast<const unsigned char *const *>(a);
    const unsigned char *y = *static_cast<const unsigned char *const *>(b);
    for (;; ++x, ++y) {
        const unsigned rx = *x == 0 ? 0 : *x == '/' ? 1 : *x + 2u;
        const unsigned ry = *y == 0 ? 0 : *y == '/' ? 1 : *y + 2u;
        if (rx != ry)
            return rx < ry ? -1 : 1;
        if (rx == 0)
            return 0;
    }
}

void catchSignals()
{
    pcSetSignals(pcOnSignal);
}

void releaseSignals()
{
    pcSetSignals(SIG_DFL);
}

bool stopped()
{
    return g_pcStop != 0;
}

int printSummary(const char *kind, long long items, long long totalItems, long long bytes, long long totalBytes, double seconds)
{
    // The job prints after its application object took the locale from the environment.
    std::setlocale(LC_NUMERIC, "");
    std::printf("files-transfer %s items=%lld/%lld bytes=%lld/%lld errors=0 cancelled=%d seconds=%.3f\n", kind, items,
                totalItems, bytes, totalBytes, stopped() ? 1 : 0, seconds);
    std::fflush(stdout);
    return stopped() ? 1 : 0;
}

} // namespace PlainCommand
