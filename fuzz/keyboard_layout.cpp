// A .keylayout file from a bundle in the user's layouts folder, parsed and then typed on.
#include "platform/ParsedKeylayout.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<ParsedKeylayout> layout = ParsedKeylayout::parse(text);
    if (!layout)
        return 0;
    // Dead keys chain through actions and states: a cycle in the file must not loop here.
    for (int key : {0, 1, 12, 33, 39, 50})
        for (int mods : {0, KLMods::shift, KLMods::option, KLMods::shift | KLMods::option, KLMods::caps}) {
            (void)layout->symbol(key, KLMods(mods));
            (void)layout->type(key, KLMods(mods), 0, KLMods());
        }
    return 0;
}
