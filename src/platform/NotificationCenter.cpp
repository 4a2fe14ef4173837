#include "platform/NotificationCenter.h"

#include <algorithm>

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString &name, QObject *context, Handler handler)
{
    std::lock_guard lock(m_mutex);
    const Token token = m_next++;
    m_observers.push_back({token, name, QPointer<QObject>(context), context != nullptr, std::move(handler)});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_observers, [token](const Observer &o) { return o.token == token; });
}

void NotificationCenter::post(const QString &name, const QVariant &object)
{
    std::vector<Handler> handlers;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_observers, [](const Observer &o) { return o.hasContext && !o.context; });
        for (const Observer &o : m_observers)
            if (o.name == name)
                handlers.push_back(o.handler);
    }
    // Outside the lock: a handler may observe or post in turn.
    for (const Handler &handler : handlers)
        handler(object);
}
