#pragma once

#include "taskmanager/StartupItem.h"

#include <QColor>
#include <QWidget>

class QPainter;

// A state's coloured dot and its title, for the "Durum" column.
class StateLabel : public QWidget
{
    Q_OBJECT

public:
    explicit StateLabel(StartupState state, QWidget *parent = nullptr);
    void setState(StartupState state);
    StartupState state() const { return m_state; }

    static QColor dotColor(StartupState state);
    // Draws dot and title from the left edge of `rect`, centred vertically.
    // On a selected row the dot gets a ring of the selection's text colour: a blue dot on the blue
    // selection would vanish.
    // `title` in place of the state's own ("Yalnız LXQt" for another desktop's entry).
    static void paint(QPainter &p, const QRectF &rect, StartupState state, const QFont &font, const QColor &text,
                      bool onSelection = false, const QString &title = {});

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StartupState m_state;
};
