// A privacy database as any file at its path may be: written to a temporary file and read.
#include "permissions/TCCReader.h"

#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    file.flush();
    (void)TCCReader::read(file.fileName(), TCCSource::user);
    return 0;
}
