#pragma once

#include <QList>
#include <QObject>
#include <QRect>

#include <optional>

// Whether a compositing manager puts the desktop together (every window drawn off screen, then
// blended: transparent pixels show what lies below them), followed as one comes and goes. The
// program makes one and hands it to what draws shaped windows and what tells whether a window of
// ours is covered. The desktop's own answer stands behind it (on X11, the owner of the compositing
// manager's selection). Main thread only.
class Compositor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The desktop's own. It asks nothing before its first question (the program makes it before
    // the first window).
    static Compositor *create(QObject *parent);
    // Asked once, now, without following what changes; nullopt without a display that answers.
    static std::optional<bool> runningNow();

    // Whether one runs now; nullopt without a display that answers. Asked afresh at each call
    // where changes are not heard.
    virtual std::optional<bool> running() = 0;
    // Whether changes are heard: changed() is emitted from now on.
    virtual bool follows() = 0;
    // Asks for what lies behind these rectangles of a top-level window of ours (in its own
    // pixels) to be blurred. A compositing manager that blurs only where a window asks reads it;
    // one that blurs every translucent window needs no asking. No rectangles take the ask back.
    virtual void setBlurBehind(quint32 window, const QList<QRect> &rects) = 0;

Q_SIGNALS:
    // One came, went or was replaced by another; `running` as running() says from now on.
    void changed(bool running);
};
