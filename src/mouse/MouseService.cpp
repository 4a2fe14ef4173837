#include "mouse/MouseService.h"

MouseService::MouseService(QObject *parent) : QObject(parent) {}

void MouseService::setWanted(bool wanted)
{
    // No event tap until the mouse service is built.
    Q_UNUSED(wanted)
}
