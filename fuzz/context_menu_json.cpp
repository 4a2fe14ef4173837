// ContextMenu.json, which the application writes and the file-browser extension reads.
#include "shared/ContextMenuConfig.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto config = ContextMenuConfig::decode(bytes)) {
        ContextMenuConfig normal = config->normalized();
        normal.moveItems({0, 2}, 5);
        (void)normal.encoded();
    }
    return 0;
}
