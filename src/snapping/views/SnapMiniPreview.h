#pragma once

#include "snapping/SnapAction.h"

#include <QRectF>
#include <QWidget>

class QPainter;

// The miniature of a snap action: a small screen with a menu bar and the action's target area,
// or for "restore" and the display actions a fixed picture.
class SnapMiniPreview : public QWidget
{
    Q_OBJECT

public:
    explicit SnapMiniPreview(SnapAction action, QWidget *parent = nullptr);

    SnapAction action() const { return m_action; }
    bool highlight() const { return m_highlight; }
    void setHighlight(bool on);
    // 0 to 1 between the resting and the highlighted look (the tile animates it).
    void setHighlightProgress(qreal progress);

    // Draws the miniature of `action` into a W × H area at the painter's origin.
    static void paint(QPainter &painter, const QSizeF &size, SnapAction action, qreal highlight);
    // Where the target layer is drawn: (4, 9, W − 8, H − 13).
    static QRectF workArea(const QSizeF &size);
    // The two miniature displays of a display action (side by side, or stacked for up and down)
    // (A, B).
    static std::pair<QRectF, QRectF> displays(const QRectF &work, bool stacked);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    SnapAction m_action;
    bool m_highlight = false;
    qreal m_progress = 0;
};
