#pragma once

// The states a window manager holds a window in that give it a frame of their own: while one
// holds, a request for another frame is refused or undone. A window leaves them before it is
// placed, and may be given them back afterwards.
struct WindowHeldStates
{
    bool maximizedVertically = false;
    bool maximizedHorizontally = false;
    bool fullScreen = false;
    bool shaded = false; // rolled up to its title bar

    bool any() const { return maximizedVertically || maximizedHorizontally || fullScreen || shaded; }
    // Every state of either.
    WindowHeldStates operator|(const WindowHeldStates &other) const
    {
        return {maximizedVertically || other.maximizedVertically, maximizedHorizontally || other.maximizedHorizontally,
                fullScreen || other.fullScreen, shaded || other.shaded};
    }
    bool operator==(const WindowHeldStates &) const = default;
};
