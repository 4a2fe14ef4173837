#pragma once

#include "platform/AXElement.h"
#include "switcher/AltTabWindow.h"

// One listed window with its accessibility element, when it has one.
struct AltTabEntry
{
    AltTabWindow window;
    AXElement ax; // null for windows known only to the window server

    AltTabEntry() = default;
    AltTabEntry(AltTabWindow window, AXElement ax = {})
        : window(std::move(window))
        , ax(std::move(ax))
    {
    }
};
