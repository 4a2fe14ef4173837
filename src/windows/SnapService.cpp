#include "windows/SnapService.h"

SnapService::SnapService(QObject *parent) : QObject(parent) {}

void SnapService::setRunning(bool running)
{
    m_running = running;
}

void SnapService::perform(SnapAction action)
{
    // Windows are not moved until the snapping service is built.
    Q_UNUSED(action)
}

void SnapService::showPreviewDemo() {}
