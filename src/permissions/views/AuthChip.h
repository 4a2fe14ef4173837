#pragma once

#include "permissions/TCCEntry.h"
#include "ui/Chip.h"

// A database decision as a chip: "İzinli" green with a check mark, "Sınırlı" yellow, "Reddedildi"
// with a minus and "Sorulmadı" in the secondary colour.
class AuthChip : public Chip
{
    Q_OBJECT

public:
    explicit AuthChip(TCCAuth auth, QWidget *parent = nullptr);

    static QColor colorFor(TCCAuth auth);
    static QString symbolFor(TCCAuth auth);
};
