#pragma once

#include "switcher/AltTabLayout.h"
#include "switcher/AltTabWindow.h"

#include <QImage>
#include <QWidget>

class QPainter;

// One window of the switcher: its thumbnail (or its application's icon), its title and a badge
// for minimised, hidden and other-desktop windows, highlighted when selected. The panel view
// paints its cards with paint(); the settings page shows sample cards as widgets.
class AltTabCard : public QWidget
{
    Q_OBJECT

public:
    struct Look
    {
        AltTabWindow window;
        QImage icon;
        QImage thumbnail; // null while there is none
        bool selected = false;
        QSizeF size;
        bool iconsOnly = false;
        bool zoom = false;
        bool dark = false;
        double scale = -1; // the card's scale; -1 takes it from `selected` and `zoom`
    };

    AltTabCard(const AltTabWindow &window, const QImage &icon, const QImage &thumbnail, bool selected,
               const QSizeF &size, bool iconsOnly, bool zoom = false, QWidget *parent = nullptr);

    // Paints a card into `rect` (its size); the highlight too unless the caller slides its own.
    static void paint(QPainter &painter, const QRectF &rect, const Look &look, bool withHighlight = true);
    static void paintHighlight(QPainter &painter, const QRectF &rect, bool dark, const QColor &accent);
    static double scaleFor(bool selected, bool zoom) { return zoom ? 1.07 : selected ? 1.03 : 1.0; }
    static AltTabPreviewSize previewSizeFor(const QSizeF &cardSize);
    static int iconSide(AltTabPreviewSize size);
    // "App — Title", or the name alone when the title adds nothing.
    static QString tooltipText(const AltTabWindow &window);
    // The badge's symbol: a small drawing of "arrow.down.right.and.arrow.up.left",
    // "eye.slash" or "rectangle.on.rectangle".
    static QString badgeSymbol(const AltTabWindow &window);

    void setSelected(bool selected);
    bool isDark() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};
