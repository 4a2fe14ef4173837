#pragma once

// The xcb headers this folder needs, in one place: xkb.h names a field `explicit`, which C++
// reserves.
#include <xcb/xcb.h>
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xcb/xinput.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <memory>

namespace x11input {

struct XcbFree
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using XcbPtr = std::unique_ptr<T, XcbFree>;
template <typename T> XcbPtr<T> xcbReply(T *reply)
{
    return XcbPtr<T>(reply);
}

} // namespace x11input
