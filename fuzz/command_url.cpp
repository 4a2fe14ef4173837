// Command URLs as they arrive on the command channel.
#include "shared/CommandAuth.h"
#include "shared/ContextCommand.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)CommandAuth::token(text);
    if (const auto command = ContextCommand::parse(text)) {
        // What parses must encode back to a URL that parses to the same command.
        const auto again = ContextCommand::parse(command->urlText());
        if (!again || !(*again == *command))
            __builtin_trap();
    }
    return 0;
}
