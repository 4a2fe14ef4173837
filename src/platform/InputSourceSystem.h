#pragma once

#include "platform/KeyboardLayout.h"

#include <QObject>
#include <array>

// The session's own keyboard input sources, where the desktop has them (the groups of an X11
// keymap); without one the input sources stay simulated. Main thread only.
class InputSourceSystem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The session's layouts in their order (enabled); with includeAllInstalled also the layouts
    // the user's own rules list that the session does not use.
    virtual QList<InputSource> sources(bool includeAllInstalled) const = 0;
    // Any layout the system knows by that identifier, in the session or not.
    virtual std::optional<InputSource> lookUp(const QString &id) const = 0;
    virtual std::optional<InputSource> current() const = 0;
    // Adding a layout to the session or taking it out ends later: changed() follows.
    virtual bool enable(const QString &id) = 0;
    virtual bool disable(const QString &id) = 0;
    virtual bool select(const QString &id) = 0;
    // Builds the session's keymap again from the layout files as they are now, so a rewritten
    // layout in use takes effect; ends later like enable(). False when there is nothing to build.
    virtual bool rebuild() { return false; }
    // What each key types in a layout of the session, by virtual key code: base, Shift, AltGr,
    // Shift+AltGr; a dead key as the dead-key marker and its accent. nullopt when the layout is
    // not in the session.
    virtual std::optional<QHash<int, std::array<QString, 4>>> keyOutputs(const QString &id) const = 0;
    // A window is about to show the layouts' names: a system that reads them from a large table at
    // the first name may begin reading it in the background now.
    virtual void readNamesAhead() {}

Q_SIGNALS:
    // Layouts, their order or the current one changed, here or by another program.
    void changed();
};
