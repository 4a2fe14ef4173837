#include "doctor/views/DoctorLabelStyle.h"

#include "ui/KitPaint.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QToolButton>

void DoctorLabelStyle::apply(QToolButton &button, const QString &title, const QString &symbol,
                             qreal iconPoints) const
{
    button.setText(iconOnly ? QString() : title);
    button.setAccessibleName(title);
    button.setIcon(Symbols::icon(symbol, SystemColor::label(), iconPoints));
    button.setIconSize(QSize(int(iconPoints), int(iconPoints)));
    button.setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button.setFont(KitPaint::font(13));
}
