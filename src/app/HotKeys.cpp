#include "app/HotKeys.h"

#include "platform/Dispatch.h"

HotKeys::HotKeys(HotKeyRegistrar &registrar)
    : m_registrar(registrar), m_self(std::make_shared<HotKeys *>(this))
{
}

std::optional<std::pair<quint32, quint32>> HotKeys::combination(quint32 id) const
{
    const auto it = m_combinations.find(id);
    if (it == m_combinations.end())
        return std::nullopt;
    return it->second;
}

void HotKeys::installIfNeeded()
{
    if (m_installed)
        return;
    m_installed = true;
    std::weak_ptr<HotKeys *> weak = m_self;
    m_registrar.installHandler([weak](HotKeyRegistrar::HotKeyID hotKeyID) {
        // Never run a handler inside the system's event dispatch: it may (un)register hot keys.
        Dispatch::mainAsync([weak, hotKeyID] {
            if (const auto self = weak.lock())
                (*self)->deliver(hotKeyID);
        });
        return HotKeyRegistrar::noErr;
    });
}

void HotKeys::deliver(HotKeyRegistrar::HotKeyID hotKeyID)
{
    const auto it = m_handlers.find(hotKeyID.id);
    if (it == m_handlers.end() || !it->second)
        return;
    // A copy: the handler may replace itself.
    const Handler handler = it->second;
    handler();
}

bool HotKeys::registerWithSystem(quint32 id, quint32 keyCode, quint32 modifiers)
{
    HotKeyRegistrar::Ref ref = 0;
    const int status = m_registrar.registerHotKey(keyCode, modifiers, {signature, id}, &ref);
    if (status != HotKeyRegistrar::noErr || ref == 0)
        return false;
    m_refs[id] = ref;
    return true;
}

bool HotKeys::registerHotKey(quint32 id, quint32 keyCode, quint32 modifiers, Handler handler)
{
    return !registerHotKeys({{id, keyCode, modifiers, std::move(handler)}}).contains(id);
}

QSet<quint32> HotKeys::registerHotKeys(QList<Request> requests)
{
    installIfNeeded();
    QList<HotKeyRegistrar::Wanted> wanted;
    for (Request &request : requests) {
        m_handlers[request.id] = std::move(request.handler);
        const auto keys = std::make_pair(request.keyCode, request.modifiers);
        if (const auto old = m_combinations.find(request.id);
            old != m_combinations.end() && old->second != keys) {
            if (const auto ref = m_refs.find(request.id); ref != m_refs.end()) {
                m_registrar.unregisterHotKey(ref->second);
                m_refs.erase(ref);
            }
        }
        m_combinations[request.id] = keys;
        if (!m_paused && !m_refs.count(request.id))
            wanted.append({request.keyCode, request.modifiers, {signature, request.id}});
    }
    QSet<quint32> refused;
    // One key alone is registered as one, as the system's single registration does it.
    if (wanted.size() == 1) {
        if (!registerWithSystem(wanted[0].id.id, wanted[0].keyCode, wanted[0].modifiers))
            refused.insert(wanted[0].id.id);
        return refused;
    }
    const QList<quint32> taken = registerAll(wanted);
    for (const HotKeyRegistrar::Wanted &w : std::as_const(wanted))
        if (!taken.contains(w.id.id))
            refused.insert(w.id.id);
    return refused;
}

QList<quint32> HotKeys::registerAll(const QList<HotKeyRegistrar::Wanted> &wanted)
{
    // All at once: one answer from the system for every key asked for.
    QList<quint32> taken;
    if (wanted.isEmpty())
        return taken;
    const QList<std::pair<int, HotKeyRegistrar::Ref>> results = m_registrar.registerHotKeys(wanted);
    for (qsizetype i = 0; i < wanted.size() && i < results.size(); ++i) {
        if (results[i].first == HotKeyRegistrar::noErr && results[i].second != 0) {
            m_refs[wanted[i].id.id] = results[i].second;
            taken << wanted[i].id.id;
        }
    }
    return taken;
}

void HotKeys::unregister(quint32 id)
{
    if (const auto ref = m_refs.find(id); ref != m_refs.end()) {
        m_registrar.unregisterHotKey(ref->second);
        m_refs.erase(ref);
    }
    m_handlers.erase(id);
    m_combinations.erase(id);
}

void HotKeys::pauseAll()
{
    m_paused = true;
    for (const auto &[id, ref] : m_refs)
        m_registrar.unregisterHotKey(ref);
    m_refs.clear();
}

void HotKeys::resumeAll()
{
    m_paused = false;
    for (const auto &[id, keys] : m_combinations) {
        if (!m_refs.count(id))
            registerWithSystem(id, keys.first, keys.second);
    }
}

QList<HotKeyRegistrar::Wanted> HotKeys::refusedCombinations() const
{
    QList<HotKeyRegistrar::Wanted> wanted;
    for (const auto &[id, keys] : m_combinations)
        if (!m_refs.count(id))
            wanted.append({keys.first, keys.second, {signature, id}});
    return wanted;
}

QList<quint32> HotKeys::retryRefused()
{
    return m_paused ? QList<quint32>() : registerAll(refusedCombinations());
}

void HotKeys::retryRefusedThen(std::function<void(const QList<quint32> &taken)> done)
{
    const QList<HotKeyRegistrar::Wanted> wanted = m_paused ? QList<HotKeyRegistrar::Wanted>() : refusedCombinations();
    if (wanted.isEmpty()) {
        done({});
        return;
    }
    std::weak_ptr<HotKeys *> weak = m_self;
    HotKeyRegistrar &registrar = m_registrar;
    m_registrar.registerHotKeysThen(wanted, [weak, &registrar, wanted, done = std::move(done)](
                                                const QList<std::pair<int, HotKeyRegistrar::Ref>> &results) {
        const auto self = weak.lock();
        QList<quint32> taken;
        for (qsizetype i = 0; i < wanted.size() && i < results.size(); ++i) {
            if (results[i].first != HotKeyRegistrar::noErr || results[i].second == 0)
                continue;
            const quint32 id = wanted[i].id.id;
            HotKeys *hotKeys = self ? *self : nullptr;
            const auto now = hotKeys ? hotKeys->combination(id) : std::nullopt;
            // Still wanted as asked, and not taken meanwhile: kept; else let go at once.
            if (hotKeys && !hotKeys->m_paused && !hotKeys->m_refs.count(id) && now
                && *now == std::make_pair(wanted[i].keyCode, wanted[i].modifiers)) {
                hotKeys->m_refs[id] = results[i].second;
                taken << id;
            } else {
                registrar.unregisterHotKey(results[i].second);
            }
        }
        if (self)
            done(taken);
    });
}

bool HotKeys::refusalsMayEnd() const
{
    return m_registrar.refusalsMayEnd();
}

void HotKeys::setHoldersChangedHandler(std::function<void()> holdersChanged)
{
    m_registrar.setHoldersChangedHandler(std::move(holdersChanged));
}
