#include "ui/ShortcutSettingRow.h"

#include "app/ShortcutStore.h"
#include "ui/ShortcutRecorder.h"

ShortcutSettingRow::ShortcutSettingRow(const QString &id, const QString &detail, ShortcutStore &store,
                                       QWidget *parent)
    : SettingRow(QStringLiteral("Kısayol"), detail, new ShortcutRecorder(id, store, false), parent), m_id(id),
      m_plainDetail(detail), m_store(&store)
{
    m_recorder = static_cast<ShortcutRecorder *>(control());
    connect(m_store.data(), &ShortcutStore::customChanged, this, &ShortcutSettingRow::refresh);
    connect(m_store.data(), &ShortcutStore::unavailableChanged, this, &ShortcutSettingRow::refresh);
    refresh();
}

QString ShortcutSettingRow::detailFor(const QStringList &conflicts, const QString &detail)
{
    if (conflicts.isEmpty())
        return detail;
    return QStringLiteral("Çakışma: ") + conflicts.join(QStringLiteral(", ")) +
           QStringLiteral(" — yalnız biri çalışır.");
}

void ShortcutSettingRow::refresh()
{
    if (m_store)
        setDetail(detailFor(m_store->conflicts(m_id), m_plainDetail));
}
