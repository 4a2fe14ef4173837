#pragma once

#include <QString>

class QToolButton;

// How a button of the page shows its label: the icon alone, or the icon and the title side by
// side with the kit's gap between them. The title stays the tooltip's fallback and the accessible name.
struct DoctorLabelStyle
{
    bool iconOnly = false;

    void apply(QToolButton &button, const QString &title, const QString &symbol, qreal iconPoints = 14) const;
};
