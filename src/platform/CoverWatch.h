#pragma once

#include <QObject>

#include <memory>

class Compositor;

// Whether a top-level window of ours is wholly covered by other windows, followed as that
// changes. The desktop's own reading stands behind it (on X11, the server's word on the window
// or, under a compositing manager, the stacking). Main thread only.
class CoverWatch : public QObject
{
    Q_OBJECT

public:
    // nullptr where the desktop cannot tell (no display that answers). `compositor` tells
    // whether a compositing manager runs, as it changes; without one that is asked afresh.
    static std::unique_ptr<CoverWatch> watch(quint32 window, Compositor *compositor);

    virtual bool covered() const = 0;
    virtual quint32 window() const = 0;

Q_SIGNALS:
    void changed(bool covered);
};
