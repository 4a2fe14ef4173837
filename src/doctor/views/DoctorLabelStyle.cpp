#include "doctor/views/DoctorLabelStyle.h"

#include "ui/Buttons.h"
#include "ui/KitPaint.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QToolButton>

void DoctorLabelStyle::apply(QToolButton &button, const QString &title, const QString &symbol,
                             qreal iconPoints) const
{
    button.setText(iconOnly ? QString() : title);
    button.setAccessibleName(title);
    // The kit's gap between symbol and title, and its rounded button frame.
    Buttons::setSymbol(&button, symbol, SystemColor::label(), iconPoints);
    button.setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button.setFont(KitPaint::font(13));
    const auto rgba = [](const QColor &c) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    };
    button.setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %3; "
                                        "border-radius: 6px; padding: 3px %4px; }"
                                        "QToolButton:pressed { background: %5; }")
                             .arg(rgba(SystemColor::controlBackground()), rgba(SystemColor::label()),
                                  rgba(SystemColor::withOpacity(SystemColor::primary(), 0.16)))
                             .arg(iconOnly ? 6 : 10)
                             .arg(rgba(SystemColor::withOpacity(SystemColor::primary(), 0.08))));
}
