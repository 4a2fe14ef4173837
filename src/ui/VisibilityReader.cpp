#include "ui/VisibilityReader.h"

#include "platform/Compositor.h"
#include "platform/CoverWatch.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <vector>

namespace {

bool g_visReaderAppHidden = false;
std::vector<QPointer<VisibilityReader>> &visReaders()
{
    static std::vector<QPointer<VisibilityReader>> readers;
    return readers;
}

} // namespace

VisibilityReader::VisibilityReader(QWidget *observed, Callback onChange, Compositor *compositor)
    : QObject(observed), m_observed(observed), m_compositor(compositor), m_onChange(std::move(onChange))
{
    observed->installEventFilter(this);
    visReaders().push_back(this);
    attach();
}

VisibilityReader::~VisibilityReader()
{
    m_onChange = nullptr;
    if (m_observed)
        m_observed->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_handle)
        m_handle->removeEventFilter(this);
}

void VisibilityReader::setApplicationHidden(bool hidden)
{
    g_visReaderAppHidden = hidden;
    auto &readers = visReaders();
    std::erase_if(readers, [](const QPointer<VisibilityReader> &r) { return r.isNull(); });
    for (const auto &r : readers)
        r->report();
}

bool VisibilityReader::applicationHidden()
{
    return g_visReaderAppHidden;
}

void VisibilityReader::attach()
{
    QWidget *window = m_observed ? m_observed->window() : nullptr;
    if (window == m_window)
        return;
    // Observers of the old window go before those of the new one.
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle.clear();
    m_cover.reset();
    m_window = window;
    if (m_window && m_window != m_observed)
        m_window->installEventFilter(this);
    report();
}

void VisibilityReader::report()
{
    if (!m_window || !m_onChange)
        return;
    QWindow *handle = m_window->windowHandle();
    if (handle && handle != m_handle) {
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = handle;
        m_handle->installEventFilter(this);
    }
    followCovering(handle);
    const bool visible = m_window->isVisible() && !m_window->isMinimized() && !g_visReaderAppHidden &&
                         (!handle || handle->isExposed()) && !(m_cover && m_cover->covered());
    const bool key = m_window->isActiveWindow();
    if (m_hasReported && visible == m_lastVisible && key == m_lastKey)
        return;
    m_hasReported = true;
    m_lastVisible = visible;
    m_lastKey = key;
    m_onChange(visible, key);
}

void VisibilityReader::setFollowsCovering(bool follows)
{
    if (follows == m_followsCovering)
        return;
    m_followsCovering = follows;
    report();
}

void VisibilityReader::followCovering(QWindow *handle)
{
    // Qt keeps a window that other windows cover exposed; X11 tells the covering apart.
    if (!m_followsCovering || !handle || !handle->handle() ||
        QGuiApplication::platformName() != QLatin1String("xcb")) {
        m_cover.reset();
        return;
    }
    const quint32 id = quint32(handle->winId());
    if (m_cover && m_cover->window() == id)
        return;
    // A window not yet on the screen is covered by nothing: followed from its first exposure, so
    // the connection is not opened before the window maps.
    if (!m_cover && !handle->isExposed())
        return;
    m_cover = CoverWatch::watch(id, m_compositor);
    if (m_cover)
        connect(m_cover.get(), &CoverWatch::changed, this, [this] { report(); });
}

bool VisibilityReader::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        if (watched == m_observed)
            attach();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Expose:
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Close:
        if (watched == m_window || (m_handle && watched == m_handle))
            report();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
