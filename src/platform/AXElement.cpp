#include "platform/AXElement.h"

AXElement::AXElement(std::shared_ptr<AXBackend> backend, quint64 node)
    : m_d(std::make_shared<Data>())
{
    m_d->backend = backend;
    m_d->node = node;
}

qint32 AXElement::pid() const
{
    if (!m_d)
        return 0;
    const auto backend = m_d->backend.lock();
    return backend ? backend->pid(m_d->node) : 0;
}

quint64 AXElement::node() const
{
    return m_d ? m_d->node : 0;
}

bool AXElement::belongsTo(const AXBackend *backend) const
{
    return m_d && backend && m_d->backend.lock().get() == backend;
}

quint64 AXElement::hashValue() const
{
    // A fixed odd multiplier scatters the node numbers; 0 stays the hash of no element.
    return node() * 0x9E3779B97F4A7C15ull;
}

AXError AXElement::copyAttributeValue(const QString &attribute, QVariant *value) const
{
    if (value)
        *value = QVariant();
    if (!m_d || !value)
        return AXError::IllegalArgument;
    const auto backend = m_d->backend.lock();
    if (!backend)
        return AXError::InvalidUIElement;
    return backend->copyAttribute(m_d->node, attribute, value, m_d->timeout);
}

AXError AXElement::setAttributeValue(const QString &attribute, const QVariant &value) const
{
    if (!m_d)
        return AXError::IllegalArgument;
    const auto backend = m_d->backend.lock();
    if (!backend)
        return AXError::InvalidUIElement;
    return backend->setAttribute(m_d->node, attribute, value, m_d->timeout);
}

AXError AXElement::performAction(const QString &action) const
{
    if (!m_d)
        return AXError::IllegalArgument;
    const auto backend = m_d->backend.lock();
    if (!backend)
        return AXError::InvalidUIElement;
    return backend->performAction(m_d->node, action, m_d->timeout);
}

AXError AXElement::windowNumber(quint32 *number) const
{
    if (!m_d || !number)
        return AXError::IllegalArgument;
    const auto backend = m_d->backend.lock();
    if (!backend)
        return AXError::InvalidUIElement;
    return backend->windowNumber(m_d->node, number);
}

void AXElement::setMessagingTimeout(float seconds)
{
    if (m_d && seconds >= 0)
        m_d->timeout = seconds;
}

float AXElement::messagingTimeout() const
{
    return m_d ? m_d->timeout : 0;
}

bool operator==(const AXElement &a, const AXElement &b)
{
    if (!a.m_d || !b.m_d)
        return !a.m_d && !b.m_d;
    return a.m_d->node == b.m_d->node && a.m_d->backend.lock() == b.m_d->backend.lock();
}

const QString &AXNotification::of(WindowEvent event)
{
    switch (event) {
    case WindowEvent::created:
        return windowCreated;
    case WindowEvent::destroyed:
        return elementDestroyed;
    case WindowEvent::focusChanged:
        break;
    }
    return focusedWindowChanged;
}

std::optional<WindowEvent> AXNotification::eventNamed(const QString &notification)
{
    for (WindowEvent event : {WindowEvent::created, WindowEvent::destroyed, WindowEvent::focusChanged}) {
        if (notification == of(event))
            return event;
    }
    return std::nullopt;
}
