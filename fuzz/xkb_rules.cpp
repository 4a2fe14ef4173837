// A user's $XDG_CONFIG_HOME/xkb/rules/evdev.xml as its layouts are read, and as ours are merged
// into it and taken out.
#include "platform/XkbRules.h"
#include "winkeys/WinLayoutXkb.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)XkbRegistry::parse(bytes);
    const QString text = QString::fromUtf8(bytes);
    const WinLayoutXkb::RulesEdit added = WinLayoutXkb::withLayouts(text);
    // What we accept we can list, take out again and put back unchanged.
    if (added.text) {
        if (!WinLayoutXkb::listsLayouts(*added.text))
            std::abort();
        const WinLayoutXkb::RulesEdit removed = WinLayoutXkb::withoutLayouts(*added.text);
        if (!removed.text || WinLayoutXkb::listsLayouts(*removed.text))
            std::abort();
        const WinLayoutXkb::RulesEdit again = WinLayoutXkb::withLayouts(*added.text);
        if (again.text != added.text)
            std::abort();
    }
    (void)WinLayoutXkb::withoutLayouts(text);
    return 0;
}
