// /proc/<pid>/stat and /proc/<pid>/net/tcp as the task manager reads them.
#include "platform/ProcFsTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    (void)ProcFsTable::parseStat(text, size);
    QHash<quint64, quint16> sockets;
    ProcFsTable::parseListeningSockets(QByteArray(text, static_cast<qsizetype>(size)), sockets);
    return 0;
}
