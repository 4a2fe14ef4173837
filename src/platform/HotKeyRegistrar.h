#pragma once

#include <QList>
#include <QtGlobal>
#include <functional>
#include <utility>

// System-wide hot keys, as the Carbon event manager offers them: a key code and a modifier mask
// registered under a four-character signature and a number; a press arrives as an event that
// carries that identifier. Linux has no session-wide equivalent we can rely on, so the system
// registrar is the simulation in sim/SimHotKeyRegistrar.h.
class HotKeyRegistrar
{
public:
    // EventHotKeyID: signature and number of a registered hot key.
    struct HotKeyID
    {
        quint32 signature = 0;
        quint32 id = 0;
    };
    // Opaque handle of one registration; 0 means none.
    using Ref = quint64;

    // Status values, as Carbon reports them.
    static constexpr int noErr = 0;
    static constexpr int eventHotKeyExistsErr = -9878;
    static constexpr int eventHotKeyInvalidErr = -9879;

    virtual ~HotKeyRegistrar() = default;

    // Installs the one handler of hot-key presses; it receives the pressed key's identifier and
    // returns a status (0 = handled). A later call replaces the handler.
    virtual void installHandler(std::function<int(HotKeyID)> handler) = 0;
    // RegisterEventHotKey: a non-zero status (or a zero ref) means the system refused it.
    virtual int registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id, Ref *ref) = 0;
    virtual int unregisterHotKey(Ref ref) = 0;
    // Several registrations at once, each as registerHotKey would do it; statuses and refs in
    // their order. A display server answers them all in one round trip, where one by one each
    // would wake the program for its own.
    struct Wanted
    {
        quint32 keyCode = 0;
        quint32 modifiers = 0;
        HotKeyID id;
    };
    virtual QList<std::pair<int, Ref>> registerHotKeys(const QList<Wanted> &wanted)
    {
        QList<std::pair<int, Ref>> results;
        for (const Wanted &w : wanted) {
            Ref ref = 0;
            const int status = registerHotKey(w.keyCode, w.modifiers, w.id, &ref);
            results.append({status, ref});
        }
        return results;
    }
    // The same, with the answers handed to `done` when they are all in: a display server whose
    // answers come one by one would otherwise wake the waiting program for each. `done` runs on
    // the main thread, here at once.
    using Answered = std::function<void(const QList<std::pair<int, Ref>> &results)>;
    virtual void registerHotKeysThen(const QList<Wanted> &wanted, Answered done) { done(registerHotKeys(wanted)); }

    // Whether a refused combination may be free later: on a shared display server another client
    // (the window manager) holds it and can let go without telling us. Callers then try again
    // now and then, and whenever `holdersChanged` fires (a new window manager, say).
    virtual bool refusalsMayEnd() const { return false; }
    virtual void setHoldersChangedHandler(std::function<void()> holdersChanged) { Q_UNUSED(holdersChanged) }

    // The registrar of this machine; tests may install their own (not owned; nullptr restores).
    static HotKeyRegistrar &system();
    static void setSystem(HotKeyRegistrar *registrar);
};

// 'TSRN' and friends.
constexpr quint32 fourCharCode(const char (&code)[5])
{
    return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) |
           (quint32(quint8(code[2])) << 8) | quint32(quint8(code[3]));
}
