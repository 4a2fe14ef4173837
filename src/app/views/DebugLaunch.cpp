#include "app/views/DebugLaunch.h"

#include "platform/Dispatch.h"
#include "platform/LaunchArgs.h"
#include "ui/Appearance.h"
#include "windows/WindowFit.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <charconv>
#include <cmath>

namespace {

std::optional<bool> g_debugAssumeVisible;
std::optional<bool> g_debugPreviewContent;

// The whole argument must be a number in the plain text form: no blanks, nothing after it.
std::optional<double> debugLaunchNumber(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty() || text.size() != bytes.size())
        return std::nullopt;
    double value = 0;
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    // from_chars takes no leading '+'; a number may still carry one.
    if (*begin == '+')
        ++begin;
    const auto res = std::from_chars(begin, end, value);
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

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
        g_debugAssumeVisible = LaunchArgs::has(QStringLiteral("--assume-visible"));
    return *g_debugAssumeVisible;
}

bool DebugLaunch::previewContent()
{
    if (!g_debugPreviewContent)
        g_debugPreviewContent = LaunchArgs::has(QStringLiteral("--preview-content"));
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

std::optional<QSizeF> DebugLaunch::requestedSize(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--size"));
    if (at < 0 || at + 2 >= arguments.size())
        return std::nullopt;
    const auto w = debugLaunchNumber(arguments.at(at + 1));
    const auto h = debugLaunchNumber(arguments.at(at + 2));
    if (!w || !h)
        return std::nullopt;
    return QSizeF(*w, *h);
}

QRectF DebugLaunch::sizedFrame(const QRectF &frame, const QSizeF &requested, const QSizeF &minimum)
{
    const double w = std::max(requested.width(), minimum.width());
    const double h = std::max(requested.height(), minimum.height());
    // y grows downwards here, so keeping the top edge keeps y.
    return QRectF(frame.left(), frame.top(), w, h);
}

void DebugLaunch::applyAppearance()
{
    const auto name = LaunchArgs::value(QStringLiteral("--appearance"));
    if (!name)
        return;
    Appearance::apply(*name == QLatin1String("dark") ? Appearance::Mode::dark : Appearance::Mode::light);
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
