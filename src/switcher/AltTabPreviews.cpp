#include "switcher/AltTabPreviews.h"

#include "platform/Dispatch.h"
#include "switcher/AltTabLayout.h"

#include <QUrl>

#include <cmath>

AltTabPreviews::AltTabPreviews(Desktop &desktop, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
{
}

bool AltTabPreviews::isAllowed(const Desktop &desktop)
{
    return desktop.preflightScreenCaptureAccess();
}

void AltTabPreviews::requestAccess(Desktop &desktop)
{
    if (desktop.requestScreenCaptureAccess())
        return;
    desktop.openURL(QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture")));
}

bool AltTabPreviews::captured(const AltTabWindow &window) const
{
    // Made-up numbers (bit 31 set) belong to windows the window server does not know.
    return m_desktop.preflightScreenCaptureAccess() && !window.isMinimized && !window.isAppHidden
           && qint32(window.id) >= 0;
}

QImage AltTabPreviews::cached(quint32 id) const
{
    const QImage *image = m_cache.peek(id);
    return image ? *image : QImage();
}

void AltTabPreviews::request(const AltTabWindow &window, double maxWidth, double maxHeight, Completion completion)
{
    if (!captured(window) || m_inflight.contains(window.id))
        return;
    m_inflight.insert(window.id);
    m_held.push_back(m_desktop.holdWindowImages({window.id}));
    if (m_content) {
        capture(window, maxWidth, maxHeight, completion, m_content);
        return;
    }
    m_contentWaiters.push_back([this, window, maxWidth, maxHeight, completion](const auto &content) {
        capture(window, maxWidth, maxHeight, completion, content);
    });
    loadContent();
}

void AltTabPreviews::prepare()
{
    if (m_desktop.preflightScreenCaptureAccess() && !m_content)
        loadContent();
}

void AltTabPreviews::loadContent()
{
    if (m_loadingContent)
        return;
    m_loadingContent = true;
    QPointer<AltTabPreviews> self(this);
    m_desktop.requestShareableContent(true, false, [self](std::optional<ShareableContent> content) {
        Dispatch::mainAsync([self, content = std::move(content)]() mutable {
            if (self)
                self->deliverContent(std::move(content));
        });
    });
}

void AltTabPreviews::deliverContent(std::optional<ShareableContent> content)
{
    if (!m_loadingContent)
        return; // a reset came in between
    m_loadingContent = false;
    m_content = std::move(content);
    const auto waiters = std::move(m_contentWaiters);
    m_contentWaiters.clear();
    const std::optional<ShareableContent> delivered = m_content;
    for (const auto &waiter : waiters)
        waiter(delivered);
}

void AltTabPreviews::capture(const AltTabWindow &window, double maxWidth, double maxHeight,
                             const Completion &completion, const std::optional<ShareableContent> &content)
{
    if (!content) {
        m_inflight.remove(window.id);
        return;
    }
    const ShareableWindow *match = nullptr;
    for (const ShareableWindow &candidate : content->windows) {
        if (candidate.windowID == window.id) {
            match = &candidate;
            break;
        }
    }
    if (!match) {
        m_inflight.remove(window.id);
        return;
    }
    const QSizeF size = AltTabLayout::fit(match->frame.size(), QSizeF(maxWidth, maxHeight));
    CaptureConfiguration configuration;
    configuration.width = std::max(int(std::trunc(size.width())), 16);
    configuration.height = std::max(int(std::trunc(size.height())), 16);
    configuration.showsCursor = false;
    configuration.ignoreShadowsSingleWindow = true;
    QPointer<AltTabPreviews> self(this);
    const quint32 id = window.id;
    m_desktop.captureWindowImage(id, configuration, [self, id, completion](QImage image) {
        Dispatch::mainAsync([self, id, completion, image = std::move(image)] {
            if (!self)
                return;
            self->m_inflight.remove(id);
            if (image.isNull())
                return;
            self->m_cache.set(id, image);
            if (completion)
                completion(image);
        });
    });
}

void AltTabPreviews::forget(quint32 id)
{
    m_cache.remove(id);
}

void AltTabPreviews::clearCache()
{
    m_cache.removeAll();
}

void AltTabPreviews::reset()
{
    m_content.reset();
    m_contentWaiters.clear();
    m_loadingContent = false;
    m_inflight.clear();
    m_held.clear();
}
