#include "shell/PlainCopy.h"

#include "platform/CopyCore.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

using namespace PlainCommand;

struct PcItem
{
    char *target = nullptr;
    const char *name = nullptr; // inside the source's clean path
    char *source = nullptr;
};

void pcFree(PcItem *items, int count, char *destination)
{
    for (int i = 0; items && i < count; ++i) {
        std::free(items[i].source);
        std::free(items[i].target);
    }
    std::free(items);
    std::free(destination);
}

int pcNameOrder(const void *a, const void *b)
{
    return std::strcmp(*static_cast<const char *const *>(a), *static_cast<const char *const *>(b));
}

// Every source a file with one name of its own (a file with several is linked by the job, as
// `cp -a` does, when two of them are copied together), no last name given twice, and each name
// free in a destination folder that is there. `bytes`: their total size.
bool pcPlan(int count, char **arguments, const char *destination, PcItem *items, long long &bytes)
{
    struct stat st {};
    if (::stat(destination, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    bytes = 0;
    for (int i = 0; i < count; ++i) {
        items[i].source = cleanPath(arguments[i]);
        if (!items[i].source)
            return false;
        items[i].name = std::strrchr(items[i].source, '/') + 1;
        if (!*items[i].name || ::lstat(items[i].source, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1)
            return false;
        bytes += st.st_size;
        items[i].target = childPath(destination, items[i].name);
        if (!items[i].target)
            return false;
        errno = 0;
        if (::lstat(items[i].target, &st) == 0 || errno != ENOENT)
            return false;
    }
    const char **names = static_cast<const char **>(std::malloc(sizeof(char *) * size_t(count)));
    if (!names)
        return false;
    for (int i = 0; i < count; ++i)
        names[i] = items[i].name;
    std::qsort(names, size_t(count), sizeof(char *), pcNameOrder);
    bool apart = true;
    for (int i = 1; i < count && apart; ++i)
        apart = std::strcmp(names[i], names[i - 1]) != 0;
    std::free(names);
    return apart;
}

bool pcGoOn(void *, int64_t)
{
    return !stopped();
}

} // namespace

namespace PlainCopy {

int run(int argc, char **argv, HandOff &handOff)
{
    handOff = {};
    if (!isPlainTransfer(argc, argv, "copy"))
        return -1;
    const double start = now();
    const int count = argc - 4;
    char *destination = cleanPath(argv[3]);
    auto *items = static_cast<PcItem *>(std::calloc(size_t(count), sizeof(PcItem)));
    long long totalBytes = 0;
    // The job's first write into a folder clears what dead copies left there; a folder of a dead
    // copy among it is the job's to take apart.
    bool staging = false;
    if (!destination || !items || !pcPlan(count, argv + 4, destination, items, totalBytes)
        || (CopyCore::removeStaleTemporaries(destination, &staging), staging)) {
        pcFree(items, count, destination);
        return -1;
    }
    catchSignals();
    CopyCore::Options options;
    // As the job copies from the command line; an attribute the destination refuses leaves the
    // item to the job, which reports it.
    options.flags = CopyCore::all | CopyCore::exclusive | CopyCore::noFollow | CopyCore::clone | CopyCore::attributesOrNothing;
    options.status = pcGoOn;
    int copied = 0;
    long long bytes = 0;
    while (copied < count && !stopped()) {
        // Read again just before: what the plan saw may have changed since.
        struct stat st {};
        if (::lstat(items[copied].source, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1)
            break;
        options.sourceStat = &st;
        const CopyCore::Result result = CopyCore::copyFile(items[copied].source, items[copied].target, options);
        if (result.error)
            break; // nothing of it under its name (ECANCELED: stopped)
        bytes += result.source.size;
        ++copied;
    }
    pcFree(items, count, destination);
    if (copied < count && !stopped()) {
        releaseSignals();
        handOff.firstLeft = 4 + copied;
        handOff.items = copied;
        handOff.bytes = bytes;
        handOff.seconds = now() - start;
        return -1;
    }
    return printSummary("copy", copied, count, bytes, totalBytes, now() - start);
}

} // namespace PlainCopy
