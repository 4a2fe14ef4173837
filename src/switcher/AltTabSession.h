#pragma once

#include "switcher/AltTabEntry.h"
#include "switcher/AltTabOptions.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointF>

#include <functional>

class AltTabPreviews;
class Desktop;

// The state of one open switcher: its windows in display order, the selection, the thumbnails
// captured so far and the icons of their applications. Main thread only.
class AltTabSession : public QObject
{
    Q_OBJECT

public:
    AltTabSession(QList<AltTabEntry> entries, AltTabOptions options, int selected, Desktop &desktop,
                  AltTabPreviews &previews, QObject *parent = nullptr);

    const QList<AltTabEntry> &entries() const { return m_entries; }
    void setEntries(QList<AltTabEntry> entries);
    int selected() const { return m_selected; }
    void setSelected(int selected);
    bool hasValidSelection() const { return m_selected >= 0 && m_selected < m_entries.size(); }
    const QHash<quint32, QImage> &thumbnails() const { return m_thumbnails; }
    const AltTabOptions &options() const { return m_options; }

    int columns = 1;
    std::function<void(int)> onClick;
    QHash<quint32, QImage> demoThumbnails;
    QHash<qint32, QImage> icons;
    QPointF openMouse;

    QImage icon(const AltTabWindow &window);
    QImage thumbnail(quint32 id) const;
    void requestThumbnail(const AltTabWindow &window);
    void hover(int index);

Q_SIGNALS:
    void entriesChanged();
    void selectedChanged(int selected);
    void thumbnailsChanged();

private:
    Desktop &m_desktop;
    AltTabPreviews &m_previews;
    QList<AltTabEntry> m_entries;
    int m_selected;
    QHash<quint32, QImage> m_thumbnails;
    AltTabOptions m_options;
};
