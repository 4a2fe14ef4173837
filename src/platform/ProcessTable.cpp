#include "platform/ProcessTable.h"

#include "platform/ProcFsTable.h"

#include <atomic>

namespace {

std::atomic<ProcessTable *> g_installedProcessTable{nullptr};

} // namespace

ProcessTable &ProcessTable::shared()
{
    if (ProcessTable *installed = g_installedProcessTable.load())
        return *installed;
    // Never freed, so late users during shutdown still find it.
    static ProcFsTable *const procfs = new ProcFsTable;
    return *procfs;
}

void ProcessTable::setShared(ProcessTable *table)
{
    g_installedProcessTable.store(table);
}
