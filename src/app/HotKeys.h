#pragma once

#include "platform/HotKeyRegistrar.h"

#include <QList>
#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

// The one registrar of the application's system-wide hot keys. Callers choose the numbers; a
// press is delivered to the number's handler on the main queue. While paused (a shortcut is
// being recorded) nothing is registered with the system, but wanted keys and handlers are kept.
class HotKeys
{
public:
    using Handler = std::function<void()>;

    static constexpr quint32 signature = fourCharCode("TSRN");

    // Registers through `registrar` (not owned).
    explicit HotKeys(HotKeyRegistrar &registrar);
    HotKeys(const HotKeys &) = delete;
    HotKeys &operator=(const HotKeys &) = delete;

    struct Request
    {
        quint32 id = 0;
        quint32 keyCode = 0;
        quint32 modifiers = 0;
        Handler handler;
    };

    // True when registered (or to be registered on resume), false when the system refused it.
    bool registerHotKey(quint32 id, quint32 keyCode, quint32 modifiers, Handler handler);
    // Several, each as registerHotKey does it, the system asked about all of them at once (one
    // answer for the lot, where one at a time each key waits for its own); the ids it refused.
    QSet<quint32> registerHotKeys(QList<Request> requests);
    void unregister(quint32 id);
    void pauseAll();
    void resumeAll();

    // Tries again every wanted combination the system refused; the ids registered now.
    QList<quint32> retryRefused();
    // The same, the ids registered handed to `done` once the system has answered (at once where it
    // answers at once). Keys changed, registered or paused meanwhile keep what they have now.
    void retryRefusedThen(std::function<void(const QList<quint32> &taken)> done);
    // Whether refused combinations may be free later, and the call for when their holders may
    // have changed (see HotKeyRegistrar).
    bool refusalsMayEnd() const;
    void setHoldersChangedHandler(std::function<void()> holdersChanged);

    bool isPaused() const { return m_paused; }
    bool isRegistered(quint32 id) const { return m_refs.count(id) != 0; }
    bool hasHandler(quint32 id) const { return m_handlers.count(id) != 0; }
    std::optional<std::pair<quint32, quint32>> combination(quint32 id) const;

private:
    bool registerWithSystem(quint32 id, quint32 keyCode, quint32 modifiers);
    // Asks the system for all of them at once and keeps those it gave; their ids.
    QList<quint32> registerAll(const QList<HotKeyRegistrar::Wanted> &wanted);
    // The refused combinations, as asked of the system.
    QList<HotKeyRegistrar::Wanted> refusedCombinations() const;
    void installIfNeeded();
    void deliver(HotKeyRegistrar::HotKeyID hotKeyID);

    HotKeyRegistrar &m_registrar;
    std::map<quint32, Handler> m_handlers;
    std::map<quint32, HotKeyRegistrar::Ref> m_refs;
    std::map<quint32, std::pair<quint32, quint32>> m_combinations;
    bool m_paused = false;
    bool m_installed = false;
    // Lets a press queued before this object died find out (tests make short-lived ones).
    std::shared_ptr<HotKeys *> m_self;
};
