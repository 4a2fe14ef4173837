#include "app/ModuleDescriptor.h"

QColor ModuleDescriptor::color(bool dark) const
{
    // The platform's named colours in their light and dark variants.
    switch (tint) {
    case ModuleTint::green:
        return dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
    case ModuleTint::blue:
        return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    case ModuleTint::indigo:
        return dark ? QColor(94, 92, 230) : QColor(88, 86, 214);
    case ModuleTint::purple:
        return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
    case ModuleTint::teal:
        return dark ? QColor(64, 200, 224) : QColor(48, 176, 199);
    case ModuleTint::pink:
        return dark ? QColor(255, 55, 95) : QColor(255, 45, 85);
    case ModuleTint::cyan:
        return dark ? QColor(100, 210, 255) : QColor(50, 173, 230);
    case ModuleTint::mint:
        return dark ? QColor(99, 230, 226) : QColor(0, 199, 190);
    case ModuleTint::red:
        // Its own red, the same in both appearances.
        return QColor::fromRgbF(1.0f, 0.37f, 0.34f, 1.0f);
    case ModuleTint::gray:
        return QColor(142, 142, 147);
    }
    return QColor(142, 142, 147);
}

QStringList ModuleDescriptor::shortcutCaps(const ShortcutStore &store) const
{
    if (shortcutID.isEmpty())
        return {};
    const auto shortcut = store.shortcut(shortcutID);
    if (!shortcut)
        return {};
    return shortcut->displayText();
}
