#pragma once

#include "taskmanager/StartupItem.h"

#include <QImage>
#include <QWidget>

class QPainter;

// The 16-point picture in front of a startup item: the owning application's or helper's icon
// when the store found one, else the kind's symbol on a faint rounded square.
class StartupIcon : public QWidget
{
    Q_OBJECT

public:
    StartupIcon(const StartupItem &item, const QImage &icon, QWidget *parent = nullptr);
    void set(const StartupItem &item, const QImage &icon);

    static constexpr int side = 16;
    // The symbol drawn when there is no icon.
    static QString symbol(StartupKind kind);
    // Draws into a square of 16 points centred in `rect`.
    static void paint(QPainter &p, const QRectF &rect, StartupKind kind, const QImage &icon);

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StartupKind m_kind;
    QImage m_icon;
};
