#pragma once

#include "platform/HotKeyRegistrar.h"

#include <QList>
#include <map>
#include <optional>
#include <set>
#include <utility>

// The simulated hot-key service of the session: combinations held by other applications can be
// declared, a combination can be held by one registration only, and a press of a combination
// is delivered to the installed handler as the system would deliver it.
class SimHotKeyRegistrar final : public HotKeyRegistrar
{
public:
    struct Registration
    {
        quint32 keyCode = 0;
        quint32 modifiers = 0;
        HotKeyID id;
    };

    void installHandler(std::function<int(HotKeyID)> handler) override;
    int registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id, Ref *ref) override;
    int unregisterHotKey(Ref ref) override;

    // Another application holds (or lets go of) a combination.
    void takeByOtherApplication(quint32 keyCode, quint32 modifiers);
    void releaseByOtherApplication(quint32 keyCode, quint32 modifiers);

    // The user presses a combination. Returns the handler's status, or nullopt when no
    // registration of ours holds it (the press goes elsewhere).
    std::optional<int> simulatePress(quint32 keyCode, quint32 modifiers);

    bool isRegistered(quint32 keyCode, quint32 modifiers) const;
    QList<Registration> registrations() const;
    int registerCalls() const { return m_registerCalls; }
    int unregisterCalls() const { return m_unregisterCalls; }
    bool hasHandler() const { return bool(m_handler); }
    int handlerInstalls() const { return m_handlerInstalls; }

    // Forgets everything: registrations, the handler, other applications' keys and counters.
    void reset();

    // The simulation that HotKeyRegistrar::system() returns unless a test installed another.
    static SimHotKeyRegistrar &shared();

private:
    std::function<int(HotKeyID)> m_handler;
    std::map<Ref, Registration> m_registrations;
    std::set<std::pair<quint32, quint32>> m_takenElsewhere;
    Ref m_nextRef = 1;
    int m_registerCalls = 0;
    int m_unregisterCalls = 0;
    int m_handlerInstalls = 0;
};
