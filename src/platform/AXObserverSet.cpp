#include "platform/AXObserverSet.h"

#include <algorithm>
#include <set>
#include <utility>

class AXObserverSet::Observer final : public AXObserver
{
public:
    Observer(AXObserverSet *set, qint32 pid, Callback callback, Check check)
        : set(set)
        , m_pid(pid)
        , callback(std::move(callback))
        , check(std::move(check))
    {
        set->m_observers.push_back(this);
    }
    ~Observer() override
    {
        if (set) {
            auto &list = set->m_observers;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
    }

    qint32 pid() const override { return m_pid; }
    AXError addNotification(const AXElement &element, const QString &notification) override
    {
        if (!set)
            return AXError::InvalidUIElementObserver;
        if (element.isNull())
            return AXError::IllegalArgument;
        if (check) {
            const AXError checked = check(element);
            if (checked != AXError::Success)
                return checked;
        }
        if (!registrations.insert({element.node(), notification}).second)
            return AXError::NotificationAlreadyRegistered;
        return AXError::Success;
    }
    AXError removeNotification(const AXElement &element, const QString &notification) override
    {
        if (!registrations.erase({element.node(), notification}))
            return AXError::NotificationNotRegistered;
        return AXError::Success;
    }
    void setScheduled(bool on) override { scheduled = on; }
    bool isScheduled() const override { return scheduled; }

    AXObserverSet *set;
    qint32 m_pid;
    Callback callback;
    Check check;
    std::set<std::pair<quint64, QString>> registrations;
    bool scheduled = false;
};

AXObserverSet::~AXObserverSet()
{
    for (Observer *observer : m_observers)
        observer->set = nullptr;
}

std::shared_ptr<AXObserver> AXObserverSet::create(qint32 pid, AXObserver::Callback callback, Check check)
{
    return std::make_shared<Observer>(this, pid, std::move(callback), std::move(check));
}

void AXObserverSet::notify(qint32 pid, quint64 registeredOn, const AXElement &element, const QString &notification)
{
    const std::vector<Observer *> snapshot = m_observers;
    for (Observer *observer : snapshot) {
        // An earlier callback may have released this observer.
        if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
            continue;
        if (observer->m_pid != pid || !observer->scheduled || !observer->registrations.count({registeredOn, notification}))
            continue;
        if (observer->callback)
            observer->callback(element, notification);
    }
}

void AXObserverSet::notify(qint32 pid, WindowEvent event, quint64 windowNode, const AXElement &window)
{
    const quint64 registeredOn = event == WindowEvent::destroyed ? windowNode : AXNode::application(pid);
    notify(pid, registeredOn, window, AXNotification::of(event));
}
