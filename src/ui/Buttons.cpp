#include "ui/Buttons.h"

#include "ui/KitPaint.h"
#include "ui/SystemColor.h"

#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPushButton>
#include <cmath>

namespace {

QString buttonsColor(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

QPushButton *Buttons::prominent(const QString &title, Size size, QWidget *parent)
{
    auto *b = new QPushButton(title, parent);
    b->setProperty("kitStyle", QStringLiteral("prominent"));
    const bool large = size == Size::large;
    b->setFont(KitPaint::font(large ? 13.5 : 12.5, QFont::Medium));
    b->setCursor(Qt::PointingHandCursor);
    const QColor accent = SystemColor::accent();
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: %2px;"
                       " padding: %3px %4px; }"
                       "QPushButton:hover { background: %5; }"
                       "QPushButton:pressed { background: %6; }"
                       "QPushButton:disabled { background: %7; }")
            .arg(buttonsColor(accent))
            .arg(large ? 7 : 6)
            .arg(large ? 6 : 4)
            .arg(large ? 18 : 12)
            .arg(buttonsColor(accent.lighter(110)))
            .arg(buttonsColor(accent.darker(112)))
            .arg(buttonsColor(SystemColor::withOpacity(accent, 0.4))));
    return b;
}

QString Buttons::standardStyle(const QString &type)
{
    return QStringLiteral("%7 { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                          " padding: 3px 12px; }"
                          "%7:pressed { background: %4; }"
                          "%7:checked { background: %5; color: white; border-color: %5; }"
                          "%7:disabled { color: %6; }")
        .arg(buttonsColor(SystemColor::controlBackground()))
        .arg(buttonsColor(SystemColor::label()))
        .arg(buttonsColor(SystemColor::withOpacity(SystemColor::primary(), 0.16)))
        .arg(buttonsColor(SystemColor::withOpacity(SystemColor::primary(), 0.08)))
        .arg(buttonsColor(SystemColor::accent()))
        .arg(buttonsColor(SystemColor::tertiaryLabel()))
        .arg(type);
}

QPushButton *Buttons::standard(const QString &title, QWidget *parent)
{
    auto *b = new QPushButton(title, parent);
    b->setProperty("kitStyle", QStringLiteral("standard"));
    b->setFont(KitPaint::font(12.5));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(standardStyle(QStringLiteral("QPushButton")));
    return b;
}

QPushButton *Buttons::symbolOnly(const QString &symbol, const QString &help, QWidget *parent)
{
    QPushButton *b = standard(QString(), parent);
    b->setIcon(Symbols::icon(symbol, SystemColor::label(), 14));
    b->setToolTip(help);
    b->setProperty("symbol", symbol);
    return b;
}

QPushButton *Buttons::plain(const QString &title, QWidget *parent)
{
    auto *b = new QPushButton(title, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0px; background: transparent; }"));
    return b;
}

void Buttons::setSymbol(QAbstractButton *button, const QString &symbol, const QColor &color, qreal points)
{
    const int side = int(std::ceil(points));
    const bool titled = !button->text().isEmpty();
    const int width = side + (titled ? symbolGap : 0);
    // The gap is transparent room at the icon's trailing edge, so every style keeps it.
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap canvas(QSize(int(width * ratio), int(side * ratio)));
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        p.drawPixmap(QPointF(0, 0), Symbols::pixmap(symbol, color, points, ratio));
        p.end();
        icon.addPixmap(canvas);
    }
    button->setIcon(icon);
    button->setIconSize(QSize(width, side));
}
