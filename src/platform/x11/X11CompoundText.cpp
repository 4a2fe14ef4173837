#include "platform/x11/X11CompoundText.h"

#include "platform/LibraryFunctions.h"

#include <QSet>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <atomic>
#include <clocale>
#include <dlfcn.h>
#include <mutex>
#include <optional>

namespace {

// libX11 is loaded at the first title that needs it: most sessions have none, and a print of the
// session's windows would load it for nothing (the windowed program's toolkit has it loaded).
struct Xlib
{
    decltype(&XOpenDisplay) openDisplay = nullptr;
    decltype(&XCloseDisplay) closeDisplay = nullptr;
    decltype(&XSetIOErrorHandler) setIOErrorHandler = nullptr;
    decltype(&XSetIOErrorExitHandler) setIOErrorExitHandler = nullptr;
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&Xutf8TextPropertyToTextList) textList = nullptr;
    decltype(&XFreeStringList) freeStringList = nullptr;
};

std::atomic<bool> takesUserCharacterType{false};

const Xlib *xlib()
{
    static const std::optional<Xlib> loaded = []() -> std::optional<Xlib> {
        // A program that never took the user's locale converts as it would have: Xlib reads the
        // character type's locale when it first converts.
        if (takesUserCharacterType)
            std::setlocale(LC_CTYPE, "");
        // Never closed: the handlers installed in it stay in use until the process ends.
        LibraryFunctions library("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        Xlib x;
        library.take(x.openDisplay, "XOpenDisplay");
        library.take(x.closeDisplay, "XCloseDisplay");
        library.take(x.setIOErrorHandler, "XSetIOErrorHandler");
        library.take(x.setIOErrorExitHandler, "XSetIOErrorExitHandler");
        library.take(x.internAtom, "XInternAtom");
        library.take(x.textList, "Xutf8TextPropertyToTextList");
        library.take(x.freeStringList, "XFreeStringList");
        if (!library.complete())
            return std::nullopt;
        return x;
    }();
    return loaded ? &*loaded : nullptr;
}

// Xlib ends the process when a display's server goes away: its process-wide handler exits. Ours
// answer for our displays only (their own exit handlers then mark them failed) and pass every
// other display on to the handler that was there before.
std::mutex displaysMutex;
QSet<Display *> ourDisplays;
XIOErrorHandler previousHandler = nullptr;

int onIOError(Display *display)
{
    {
        const std::lock_guard lock(displaysMutex);
        if (ourDisplays.contains(display))
            return 0;
    }
    return previousHandler ? previousHandler(display) : 0;
}

} // namespace

X11CompoundText::X11CompoundText(QByteArray display) : m_name(std::move(display)) {}

void X11CompoundText::takeUserCharacterTypeFirst()
{
    takesUserCharacterType = true;
}

X11CompoundText::~X11CompoundText()
{
    if (!m_display)
        return;
    xlib()->closeDisplay(m_display);
    const std::lock_guard lock(displaysMutex);
    ourDisplays.remove(m_display);
}

bool X11CompoundText::open()
{
    if (m_display)
        return true;
    if (m_failed)
        return false;
    const Xlib *x = xlib();
    m_display = x ? x->openDisplay(m_name.isEmpty() ? nullptr : m_name.constData()) : nullptr;
    if (!m_display) {
        m_failed = true;
        return false;
    }
    static std::once_flag installed;
    std::call_once(installed, [x] { previousHandler = x->setIOErrorHandler(onIOError); });
    {
        const std::lock_guard lock(displaysMutex);
        ourDisplays.insert(m_display);
    }
    // Without a server we stop converting; the program goes on.
    x->setIOErrorExitHandler(
        m_display, [](Display *, void *self) { static_cast<X11CompoundText *>(self)->m_failed = true; },
        this);
    // The conversion asks for these two atoms each time; asked now, Xlib answers from its cache
    // later, so a conversion never waits for the server.
    m_compoundAtom = x->internAtom(m_display, "COMPOUND_TEXT", False);
    x->internAtom(m_display, "UTF8_STRING", False);
    return !m_failed;
}

namespace {

// A read cut short may end inside an escape (ESC, intermediates 0x20–0x2F, then a final byte) or
// a direction sequence (CSI, parameters and intermediates 0x20–0x3F, then a final byte); libX11
// would show the started sequence as text.
void dropIncompleteSequence(QByteArray &bytes)
{
    for (qsizetype i = bytes.size() - 1; i >= 0 && i >= bytes.size() - 8; --i) {
        const uchar c = uchar(bytes.at(i));
        if (c == 0x1B || c == 0x9B) {
            const uchar last = c == 0x1B ? 0x2F : 0x3F;
            bool complete = false;
            for (qsizetype j = i + 1; j < bytes.size(); ++j)
                complete = complete || uchar(bytes.at(j)) < 0x20 || uchar(bytes.at(j)) > last;
            if (!complete)
                bytes.truncate(i);
            return;
        }
    }
}

} // namespace

std::optional<QString> X11CompoundText::decode(QByteArray bytes, bool cut)
{
    if (cut)
        dropIncompleteSequence(bytes);
    if (bytes.isEmpty())
        return QString();
    if (!open() || m_failed)
        return std::nullopt;
    XTextProperty property{};
    property.value = reinterpret_cast<unsigned char *>(bytes.data());
    property.encoding = m_compoundAtom;
    property.format = 8;
    property.nitems = static_cast<unsigned long>(bytes.size());
    char **list = nullptr;
    int count = 0;
    // A positive answer counts characters that had no Unicode form and were replaced.
    const int status = xlib()->textList(m_display, &property, &list, &count);
    std::optional<QString> text;
    if (status >= 0)
        text = count > 0 && list ? QString::fromUtf8(list[0]) : QString();
    if (list)
        xlib()->freeStringList(list);
    return text;
}
