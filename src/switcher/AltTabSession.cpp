#include "switcher/AltTabSession.h"

#include "platform/Desktop.h"
#include "switcher/AltTabLayout.h"
#include "switcher/AltTabPreviews.h"

#include <QPointer>

#include <cmath>

AltTabSession::AltTabSession(QList<AltTabEntry> entries, AltTabOptions options, int selected, Desktop &desktop,
                             AltTabPreviews &previews, QObject *parent)
    : QObject(parent)
    , openMouse(desktop.mouseLocation())
    , m_desktop(desktop)
    , m_previews(previews)
    , m_entries(std::move(entries))
    , m_selected(selected)
    , m_options(std::move(options))
{
    // Windows captured in an earlier opening show their last picture at once.
    for (const AltTabEntry &entry : std::as_const(m_entries)) {
        const QImage cached = m_previews.cached(entry.window.id);
        if (!cached.isNull())
            m_thumbnails.insert(entry.window.id, cached);
    }
}

void AltTabSession::setEntries(QList<AltTabEntry> entries)
{
    m_entries = std::move(entries);
    Q_EMIT entriesChanged();
}

void AltTabSession::setSelected(int selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    Q_EMIT selectedChanged(selected);
}

QImage AltTabSession::icon(const AltTabWindow &window)
{
    const auto known = icons.constFind(window.pid);
    if (known != icons.constEnd())
        return known.value();
    QImage image;
    if (const auto app = m_desktop.runningApplication(window.pid); app && !app->icon.isNull())
        image = app->icon;
    if (image.isNull()) {
        const auto path = window.bundleID ? m_desktop.applicationPath(*window.bundleID) : std::nullopt;
        image = path ? m_desktop.iconForFile(*path) : m_desktop.genericApplicationIcon();
    }
    icons.insert(window.pid, image);
    return image;
}

QImage AltTabSession::thumbnail(quint32 id) const
{
    const auto demo = demoThumbnails.constFind(id);
    if (demo != demoThumbnails.constEnd())
        return demo.value();
    return m_thumbnails.value(id);
}

void AltTabSession::requestThumbnail(const AltTabWindow &window)
{
    if (m_options.iconsOnly || !demoThumbnails.isEmpty())
        return;
    const QSizeF box = AltTabLayout::thumbnailSize(m_options.previewSize);
    double scale = 2.0;
    if (const auto main = m_desktop.mainScreenIndex())
        scale = m_desktop.screens().at(*main).backingScaleFactor;
    QPointer<AltTabSession> self(this);
    const quint32 id = window.id;
    m_previews.request(window, box.width() * scale, box.height() * scale, [self, id](const QImage &image) {
        if (!self)
            return;
        self->m_thumbnails.insert(id, image);
        Q_EMIT self->thumbnailsChanged();
    });
}

void AltTabSession::hover(int index)
{
    // A pointer that has not moved since the switcher opened must not steal the selection.
    const QPointF p = m_desktop.mouseLocation();
    if (std::abs(p.x() - openMouse.x()) + std::abs(p.y() - openMouse.y()) > 2.0 && m_selected != index)
        setSelected(index);
}
