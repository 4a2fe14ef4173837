#include "mouse/KeyLayout.h"

#include "platform/KeyboardLayout.h"

namespace KeyLayout {

std::optional<quint16> keyCode(const QString &character)
{
    const std::optional<KeyboardLayout> layout = InputSources::currentLayout();
    if (!layout)
        return std::nullopt;
    for (quint16 code = 0; code < 128; ++code) {
        const std::optional<QString> typed = layout->translate(code);
        // One UTF-16 unit, never half of a surrogate pair.
        if (typed && typed->size() == 1 && !typed->at(0).isSurrogate() && *typed == character)
            return code;
    }
    return std::nullopt;
}

} // namespace KeyLayout
