#pragma once

#include "switcher/AltTabMotion.h"
#include "switcher/AltTabSession.h"

#include <QRectF>
#include <QSet>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>

// The switcher panel's content: a rounded, translucent box with a scrolling grid of window cards,
// a divider and a footer naming the selected window with the key hints. The widget covers the
// panel window, whose transparent margin holds the shadow.
class AltTabPanelView : public QWidget
{
    Q_OBJECT

public:
    enum class Hints { full, compact, none };

    AltTabPanelView(std::shared_ptr<AltTabSession> session, std::shared_ptr<AltTabMotionState> motion,
                    const QSizeF &panelSize, bool reduceMotion = false, QWidget *parent = nullptr);

    // Geometry in this widget's coordinates (the margin included).
    QRectF panelRect() const;
    QRectF gridRect() const;
    QRectF cardRect(int index) const; // where the card is drawn now (scrolled)
    int cardAt(const QPointF &point) const;
    double scrollOffset() const { return m_scroll; }
    Hints hints() const;
    // The footer's line: the application name, then "  —  " and the title when it adds anything.
    QString footerText() const;
    AltTabAppearance appearance() const { return m_appearance; }
    bool isDark() const;
    // Runs the running animations to their end (screenshots, tests).
    void settle();
    // On an opaque window (no compositing manager) the ground is drawn solid, without the shadow
    // that only blending can show.
    void setOpaque(bool opaque);
    bool isOpaque() const { return m_opaque; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF unscrolledCardRect(int index) const;
    double maxScroll() const;
    void setScroll(double scroll);
    void scrollToShow(int index);
    void requestVisibleThumbnails();
    void selectionChanged(int selected);
    void phaseChanged(AltTabMotionState::Phase phase);
    void animateAppearance(const AltTabAppearance &to, const AltTabAnimation &animation);
    void paintFooter(QPainter &p, const QRectF &footer);
    double hintRowWidth(bool compact) const;
    void paintHints(QPainter &p, const QRectF &area, bool compact);

    std::shared_ptr<AltTabSession> m_session;
    std::shared_ptr<AltTabMotionState> m_motion;
    QSizeF m_panelSize;
    bool m_reduceMotion;
    bool m_opaque = false;
    double m_scroll = 0;
    int m_hover = -1;
    QSet<quint32> m_visible;
    AltTabAppearance m_appearance;
    AltTabAppearance m_appearanceFrom;
    AltTabAppearance m_appearanceTo;
    QVariantAnimation m_appearanceAnimation;
    double m_zoom = 0; // 0..1: how far the chosen card has grown while closing
    QRectF m_highlightFrom;
    double m_highlightProgress = 1;
    QVariantAnimation m_highlightAnimation;
};
