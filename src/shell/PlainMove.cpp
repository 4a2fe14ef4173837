#include "shell/PlainMove.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_pmStop = 0;

// "İptal", as in the job: no rename starts after it.
void pmOnSignal(int)
{
    g_pmStop = 1;
}

double pmNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The argument as the job takes it: made absolute from the working folder, then without empty,
// "." and ".." parts (lexically, each name's bytes kept). Malloc'd; nullptr when out of memory.
char *pmCleanPath(const char *argument)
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

// Bytewise, with "/" below every other byte: a path's descendants come right after it.
int pmPathOrder(const void *a, const void *b)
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

bool pmSameOrInside(const char *path, const char *ancestor)
{
    const size_t size = std::strlen(ancestor);
    return std::strncmp(path, ancestor, size) == 0 && (path[size] == 0 || path[size] == '/');
}

struct PmItem
{
    char *source = nullptr;
    char *target = nullptr;
};

void pmFree(PmItem *items, int count, char *destination)
{
    for (int i = 0; items && i < count; ++i) {
        std::free(items[i].source);
        std::free(items[i].target);
    }
    std::free(items);
    std::free(destination);
}

// Every item a rename of its own: on the destination's volume, named in no way the job treats
// apart (the destination inside it, already in the destination, a source inside another or given
// twice), and its name free in the destination. Anything else is the job's, whole.
bool pmPlan(int count, char **arguments, const char *destination, PmItem *items)
{
    struct stat st {};
    if (::stat(destination, &st) != 0)
        return false;
    const dev_t volume = st.st_dev;
    const size_t destinationSize = std::strlen(destination);
    for (int i = 0; i < count; ++i) {
        char *source = pmCleanPath(arguments[i]);
        items[i].source = source;
        if (!source)
            return false;
        char *slash = std::strrchr(source, '/');
        const char *name = slash + 1;
        if (!*name || pmSameOrInside(destination, source))
            return false;
        // The parent folder's volume, as the job reads it.
        *slash = 0;
        const bool inDestination = std::strcmp(slash == source ? "/" : source, destination) == 0;
        const bool sameVolume = ::stat(slash == source ? "/" : source, &st) == 0 && st.st_dev == volume;
        *slash = '/';
        if (inDestination || !sameVolume || ::lstat(source, &st) != 0)
            return false;
        const size_t size = destinationSize + std::strlen(name) + 2;
        items[i].target = static_cast<char *>(std::malloc(size));
        if (!items[i].target)
            return false;
        std::snprintf(items[i].target, size, destination[destinationSize - 1] == '/' ? "%s%s" : "%s/%s",
                      destination, name);
        errno = 0;
        if (::lstat(items[i].target, &st) == 0 || errno != ENOENT)
            return false;
    }
    char **sorted = static_cast<char **>(std::malloc(sizeof(char *) * size_t(count)));
    if (!sorted)
        return false;
    for (int i = 0; i < count; ++i)
        sorted[i] = items[i].source;
    std::qsort(sorted, size_t(count), sizeof(char *), pmPathOrder);
    bool apart = true;
    for (int i = 1; i < count && apart; ++i)
        apart = !pmSameOrInside(sorted[i], sorted[i - 1]);
    std::free(sorted);
    return apart;
}

void pmSetSignals(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

} // namespace

namespace PlainMove {

int run(int argc, char **argv, HandOff &handOff)
{
    handOff = {};
    if (argc < 5 || std::strcmp(argv[1], "--files-transfer") != 0 || std::strcmp(argv[2], "move") != 0)
        return -1;
    // What Qt's start-up could read as its own option, or as a host name in a file address.
    for (int i = 3; i < argc; ++i)
        if (argv[i][0] == '-' || (argv[i][0] == '/' && argv[i][1] == '/'))
            return -1;
    const double start = pmNow();
    const int count = argc - 4;
    char *destination = pmCleanPath(argv[3]);
    auto *items = static_cast<PmItem *>(std::calloc(size_t(count), sizeof(PmItem)));
    if (!destination || !items || !pmPlan(count, argv + 4, destination, items)) {
        pmFree(items, count, destination);
        return -1;
    }
    pmSetSignals(pmOnSignal);
    int moved = 0;
    while (moved < count && !g_pmStop
           && ::renameat2(AT_FDCWD, items[moved].source, AT_FDCWD, items[moved].target, RENAME_NOREPLACE) == 0)
        ++moved;
    pmFree(items, count, destination);
    if (moved < count && !g_pmStop) {
        // Taken meanwhile, gone, or a volume without this rename: the job answers it as it would
        // have, for this item and the rest.
        pmSetSignals(SIG_DFL);
        handOff.firstLeft = 4 + moved;
        handOff.moved = moved;
        handOff.seconds = pmNow() - start;
        return -1;
    }
    // The job prints after its application object took the locale from the environment.
    std::setlocale(LC_NUMERIC, "");
    std::printf("files-transfer move items=%d/%d bytes=0/0 errors=0 cancelled=%d seconds=%.3f\n", moved, count,
                g_pmStop ? 1 : 0, pmNow() - start);
    std::fflush(stdout);
    return g_pmStop ? 1 : 0;
}

} // namespace PlainMove
