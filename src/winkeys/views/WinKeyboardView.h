#pragma once

#include "winkeys/KeyTable.h"

#include <QList>
#include <QRectF>
#include <QWidget>

class QVariantAnimation;

// A Windows keyboard of the ISO shape with what one layout types on each character key: plain,
// shifted and AltGr, dead keys in orange. Draws only.
class WinKeyboardView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double aspectRatio = 2.9296875;

    // What one character key shows.
    struct KeyFace
    {
        QString top; // shifted symbol; empty on letters
        QString main;
        QString alt;
        bool letter = false;
        bool deadTop = false;
        bool deadMain = false;
        bool deadAlt = false;
        QString tooltip;
    };

    // A key to draw: a character key (scan code ≥ 0) or a labelled key.
    struct KeySlot
    {
        QRectF rect;
        int scanCode = -1;
        QString label;
        bool highlighted = false; // "AltGr" while AltGr is shown
    };

    WinKeyboardView(const KeyTable &table, bool altGr, QWidget *parent = nullptr);

    void setTable(const KeyTable &table);
    void setAltGr(bool altGr);
    void setReduceMotion(bool reduce) { m_reduceMotion = reduce; }
    const KeyTable &table() const { return m_table; }
    bool altGr() const { return m_altGr; }

    static KeyFace face(const KeyTable &table, int scanCode);
    static QList<KeySlot> layout(double width, bool altGr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    KeyTable m_table;
    bool m_altGr = false;
    bool m_reduceMotion = false;
    double m_altGrLevel = 0; // 0 off … 1 on, animated
    QVariantAnimation *m_animation = nullptr;
};
