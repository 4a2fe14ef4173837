#include "shell/PlainMove.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace PlainCommand;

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
    for (int i = 0; i < count; ++i) {
        char *source = cleanPath(arguments[i]);
        items[i].source = source;
        if (!source)
            return false;
        char *slash = std::strrchr(source, '/');
        const char *name = slash + 1;
        if (!*name || sameOrInside(destination, source))
            return false;
        // The parent folder's volume, as the job reads it.
        *slash = 0;
        const bool inDestination = std::strcmp(slash == source ? "/" : source, destination) == 0;
        const bool sameVolume = ::stat(slash == source ? "/" : source, &st) == 0 && st.st_dev == volume;
        *slash = '/';
        if (inDestination || !sameVolume || ::lstat(source, &st) != 0)
            return false;
        items[i].target = childPath(destination, name);
        if (!items[i].target)
            return false;
        errno = 0;
        if (::lstat(items[i].target, &st) == 0 || errno != ENOENT)
            return false;
    }
    char **sorted = static_cast<char **>(std::malloc(sizeof(char *) * size_t(count)));
    if (!sorted)
        return false;
    for (int i = 0; i < count; ++i)
        sorted[i] = items[i].source;
    std::qsort(sorted, size_t(count), sizeof(char *), pathOrder);
    bool apart = true;
    for (int i = 1; i < count && apart; ++i)
        apart = !sameOrInside(sorted[i], sorted[i - 1]);
    std::free(sorted);
    return apart;
}

} // namespace

namespace PlainMove {

using PlainCommand::HandOff;

int run(int argc, char **argv, HandOff &handOff)
{
    handOff = {};
    if (!isPlainTransfer(argc, argv, "move"))
        return -1;
    const double start = now();
    const int count = argc - 4;
    char *destination = cleanPath(argv[3]);
    auto *items = static_cast<PmItem *>(std::calloc(size_t(count), sizeof(PmItem)));
    if (!destination || !items || !pmPlan(count, argv + 4, destination, items)) {
        pmFree(items, count, destination);
        return -1;
    }
    catchSignals();
    int moved = 0;
    while (moved < count && !stopped()
           && ::renameat2(AT_FDCWD, items[moved].source, AT_FDCWD, items[moved].target, RENAME_NOREPLACE) == 0)
        ++moved;
    pmFree(items, count, destination);
    if (moved < count && !stopped()) {
        // Taken meanwhile, gone, or a volume without this rename: the job answers it as it would
        // have, for this item and the rest.
        releaseSignals();
        handOff.firstLeft = 4 + moved;
        handOff.items = moved;
        handOff.seconds = now() - start;
        return -1;
    }
    return printSummary("move", moved, count, 0, 0, now() - start);
}

} // namespace PlainMove
