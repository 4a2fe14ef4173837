#include "shell/DebugLaunch.h"

#include "platform/Dispatch.h"
#include "platform/LaunchArgs.h"
#include "shell/ShellFlags.h"
#include "snapping/WindowFit.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace {

std::optional<bool> g_debugAssumeVisible;
std::optional<bool> g_debugPreviewContent;

QSizeF debugLaunchMinimum(const QWidget *window)
{
    const QSize min = window->minimumSize();
    const QSize hint = window->minimumSizeHint();
    return QSizeF(std::max(min.width(), hint.width()), std::max(min.height(), hint.height()));
}

} // namespace

bool DebugLaunch::assumeVisible()
{
    if (!g_debugAssumeVisible)
        g_debugAssumeVisible = LaunchArgs::has(ShellFlags::assumeVisible);
    return *g_debugAssumeVisible;
}

bool DebugLaunch::previewContent()
{
    if (!g_debugPreviewContent)
        g_debugPreviewContent = LaunchArgs::has(ShellFlags::previewContent);
    return *g_debugPreviewContent;
}

void DebugLaunch::reset()
{
    g_debugAssumeVisible.reset();
    g_debugPreviewContent.reset();
}

QWidget *DebugLaunch::mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName().startsWith(QLatin1String("main")))
            return w;
    return nullptr;
}

void DebugLaunch::fitMainWindow()
{
    QWidget *window = mainWindow();
    if (!window)
        return;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (window->isFullScreen())
        return;
    const QRectF frame = window->geometry();
    const QRectF fitted = WindowFit::fit(frame, screen->availableGeometry(), debugLaunchMinimum(window));
    if (fitted != frame)
        window->setGeometry(fitted.toRect());
}

void DebugLaunch::applyWindowFlags()
{
    Dispatch::mainAsync([] { fitMainWindow(); });
    applyAppearance();
    const auto requested = requestedSize(LaunchArgs::all());
    if (!requested)
        return;
    const QSizeF size = *requested;
    Dispatch::mainAsync([size] {
        QWidget *window = mainWindow();
        if (!window)
            return;
        const QRectF frame = sizedFrame(window->geometry(), size, debugLaunchMinimum(window));
        window->setGeometry(frame.toRect());
    });
}
