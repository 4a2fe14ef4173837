#pragma once

#include <QPointer>
#include <QProxyStyle>

class Compositor;

// The application's style: the desktop style's controls, with pop-up menus, tool tips and the
// lists of pop-up buttons rounded, as the kit's own panels are (the desktop style's are square).
class KitStyle final : public QProxyStyle
{
public:
    // `compositor` tells whether rounded pop-ups can be see-through at their corners; without one
    // the display is asked afresh.
    explicit KitStyle(Compositor *compositor = nullptr);

    static constexpr int menuRadius = 7;
    static constexpr int tipRadius = 5;

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::unpolish;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    // The standard pictures Qt's style looks up in the icon theme (the message boxes', the file
    // chooser's buttons and places …): the same names in the same order, read through the icon
    // theme's one reader, then Qt's own compiled-in pictures. Qt's theme loader opens what it
    // finds as it is, so a FIFO named like one would hold the program for good.
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                       const QWidget *widget) const override;

    // Qt's own compiled-in picture of a standard icon it looks up in the theme; null where it keeps
    // none among its resources (the message boxes' are drawn in its code, behind its theme lookup).
    static QIcon builtInIcon(StandardPixmap standardIcon, Qt::LayoutDirection direction = Qt::LeftToRight);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<Compositor> m_compositor;
};
