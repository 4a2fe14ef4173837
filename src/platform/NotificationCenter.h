#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <mutex>
#include <vector>

// The default notification centre: named notifications with an optional object, delivered
// synchronously on the thread that posts them.
class NotificationCenter
{
public:
    using Handler = std::function<void(const QVariant &object)>;
    using Token = quint64;

    static NotificationCenter &defaultCenter();

    // `context` (may be null) ends the observation when it is destroyed.
    Token addObserver(const QString &name, QObject *context, Handler handler);
    void removeObserver(Token token);
    void post(const QString &name, const QVariant &object = {});

private:
    struct Observer
    {
        Token token;
        QString name;
        QPointer<QObject> context;
        bool hasContext;
        Handler handler;
    };
    std::mutex m_mutex;
    std::vector<Observer> m_observers;
    Token m_next = 1;
};
