#pragma once

#include "permissions/TCCServiceInfo.h"
#include "ui/ModuleIcon.h"

// A privacy service's symbol on the module-icon square, tinted by the service's group.
class ServiceIcon : public ModuleIcon
{
    Q_OBJECT

public:
    explicit ServiceIcon(const TCCServiceInfo &info, int size, QWidget *parent = nullptr);

    static QColor tint(const QString &group);
};
