#pragma once

// The test process's X session (support/XSession.h: a private Xvfb and openbox without key
// bindings), seen as the display these tests drive with tools.
#include "XSession.h"

#include <QCoreApplication>
#include <QString>

class X11TestDisplay
{
public:
    // False when no display server can be started here (the suite then skips).
    bool start()
    {
        if (XSession::start() != XSession::State::Running)
            return false;
        m_display = XSession::display();
        return true;
    }

    const QString &name() const { return m_display; }
    QByteArray nameBytes() const { return m_display.toLatin1(); }

    // Runs a tool on this display; its exit code (-1 when it did not run or end in time).
    int run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr) const
    {
        int status = -1;
        const QByteArray out = XSession::run(program, arguments, &status);
        if (output)
            *output = out;
        return status;
    }
    int xdotool(const QStringList &arguments) const { return run(QStringLiteral("xdotool"), arguments); }

private:
    QString m_display;
};

inline bool waitUntil(const std::function<bool()> &condition, int limitMs = 10000)
{
    return XSession::waitUntil(condition, limitMs);
}
