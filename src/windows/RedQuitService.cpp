#include "windows/RedQuitService.h"

RedQuitService::RedQuitService(QObject *parent) : QObject(parent) {}

void RedQuitService::setEnabled(bool enabled)
{
    // Nothing observes windows until the service is built.
    Q_UNUSED(enabled)
}
