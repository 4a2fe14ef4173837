#pragma once

#include "ui/SettingRow.h"

#include <QPointer>

class ShortcutRecorder;
class ShortcutStore;

// The settings row of a global shortcut: "Kısayol", its recorder, and a detail that turns into
// the clash text while the shortcut clashes with another.
class ShortcutSettingRow : public SettingRow
{
    Q_OBJECT

public:
    ShortcutSettingRow(const QString &id, const QString &detail, ShortcutStore &store,
                       QWidget *parent = nullptr);

    ShortcutRecorder *recorder() const { return m_recorder; }
    static QString detailFor(const QStringList &conflicts, const QString &detail);

private:
    void refresh();

    QString m_id;
    QString m_plainDetail;
    QPointer<ShortcutStore> m_store;
    ShortcutRecorder *m_recorder;
};
