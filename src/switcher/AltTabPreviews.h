#pragma once

#include "platform/Desktop.h"
#include "switcher/AltTabWindow.h"
#include "switcher/LRUCache.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

// Still images of single windows for the switcher's cards, with the most recent kept between
// openings. One shareable-content request serves all captures of an opening. Each window asked
// for is held at the desktop from the ask to the reset, so that a desktop that draws windows off
// screen only for their images begins at once, while the content is still to come.
class AltTabPreviews : public QObject
{
    Q_OBJECT

public:
    explicit AltTabPreviews(Desktop &desktop, QObject *parent = nullptr);

    static constexpr int cacheCapacity = 60;

    static bool isAllowed(const Desktop &desktop);
    static void requestAccess(Desktop &desktop);

    // The switcher opens: the content the captures need is asked for now, while the panel is
    // still to come.
    void prepare();

    QImage cached(quint32 id) const;
    // The completion runs on the main thread, only when an image was captured.
    void request(const AltTabWindow &window, double maxWidth, double maxHeight,
                 std::function<void(const QImage &)> completion);
    void forget(quint32 id);
    void clearCache();
    void reset();

    // For inspection.
    const LRUCache<quint32, QImage> &cache() const { return m_cache; }
    const QSet<quint32> &inflight() const { return m_inflight; }
    bool loadingContent() const { return m_loadingContent; }

private:
    using Completion = std::function<void(const QImage &)>;

    // Whether the window's image can be taken at all.
    bool captured(const AltTabWindow &window) const;
    void loadContent();
    void deliverContent(std::optional<ShareableContent> content);
    void capture(const AltTabWindow &window, double maxWidth, double maxHeight, const Completion &completion,
                 const std::optional<ShareableContent> &content);

    Desktop &m_desktop;
    LRUCache<quint32, QImage> m_cache{cacheCapacity};
    QSet<quint32> m_inflight;
    std::optional<ShareableContent> m_content;
    std::vector<std::function<void(const std::optional<ShareableContent> &)>> m_contentWaiters;
    bool m_loadingContent = false;
    std::vector<std::shared_ptr<void>> m_held;
};
