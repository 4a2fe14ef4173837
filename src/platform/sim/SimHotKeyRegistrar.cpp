#include "platform/sim/SimHotKeyRegistrar.h"

#include <atomic>

namespace {
std::atomic<HotKeyRegistrar *> g_installedRegistrar{nullptr};
} // namespace

HotKeyRegistrar &HotKeyRegistrar::system()
{
    HotKeyRegistrar *installed = g_installedRegistrar.load();
    return installed ? *installed : SimHotKeyRegistrar::shared();
}

void HotKeyRegistrar::setSystem(HotKeyRegistrar *registrar)
{
    g_installedRegistrar.store(registrar);
}

SimHotKeyRegistrar &SimHotKeyRegistrar::shared()
{
    static SimHotKeyRegistrar registrar;
    return registrar;
}

void SimHotKeyRegistrar::installHandler(std::function<int(HotKeyID)> handler)
{
    m_handler = std::move(handler);
    ++m_handlerInstalls;
}

int SimHotKeyRegistrar::registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id, Ref *ref)
{
    ++m_registerCalls;
    if (ref)
        *ref = 0;
    if (m_takenElsewhere.count({keyCode, modifiers}) || isRegistered(keyCode, modifiers))
        return eventHotKeyExistsErr;
    const Ref made = m_nextRef++;
    m_registrations.emplace(made, Registration{keyCode, modifiers, id});
    if (ref)
        *ref = made;
    return noErr;
}

int SimHotKeyRegistrar::unregisterHotKey(Ref ref)
{
    ++m_unregisterCalls;
    return m_registrations.erase(ref) ? noErr : eventHotKeyInvalidErr;
}

void SimHotKeyRegistrar::takeByOtherApplication(quint32 keyCode, quint32 modifiers)
{
    m_takenElsewhere.insert({keyCode, modifiers});
}

void SimHotKeyRegistrar::releaseByOtherApplication(quint32 keyCode, quint32 modifiers)
{
    m_takenElsewhere.erase({keyCode, modifiers});
}

std::optional<int> SimHotKeyRegistrar::simulatePress(quint32 keyCode, quint32 modifiers)
{
    for (const auto &[ref, reg] : m_registrations) {
        if (reg.keyCode == keyCode && reg.modifiers == modifiers) {
            if (!m_handler)
                return noErr;
            // Copy: the handler may register or unregister hot keys.
            const HotKeyID id = reg.id;
            auto handler = m_handler;
            return handler(id);
        }
    }
    return std::nullopt;
}

bool SimHotKeyRegistrar::isRegistered(quint32 keyCode, quint32 modifiers) const
{
    for (const auto &[ref, reg] : m_registrations) {
        if (reg.keyCode == keyCode && reg.modifiers == modifiers)
            return true;
    }
    return false;
}

QList<SimHotKeyRegistrar::Registration> SimHotKeyRegistrar::registrations() const
{
    QList<Registration> list;
    for (const auto &[ref, reg] : m_registrations)
        list.append(reg);
    return list;
}

void SimHotKeyRegistrar::reset()
{
    m_handler = nullptr;
    m_registrations.clear();
    m_takenElsewhere.clear();
    m_nextRef = 1;
    m_registerCalls = 0;
    m_unregisterCalls = 0;
    m_handlerInstalls = 0;
}
