#pragma once

#include "platform/LaunchArgs.h"

#include <QStringList>

// Poses as a launch with `arguments` for as long as it lives, then puts back the arguments that
// were in force before, however the test ends.
class ScopedLaunchArgs
{
public:
    explicit ScopedLaunchArgs(const QStringList &arguments)
        : m_saved(LaunchArgs::all())
    {
        LaunchArgs::set(arguments);
    }
    ~ScopedLaunchArgs() { LaunchArgs::set(m_saved); }
    ScopedLaunchArgs(const ScopedLaunchArgs &) = delete;
    ScopedLaunchArgs &operator=(const ScopedLaunchArgs &) = delete;

    // Another launch within the same scope.
    void set(const QStringList &arguments) { LaunchArgs::set(arguments); }

private:
    QStringList m_saved;
};
