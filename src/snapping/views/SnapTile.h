#pragma once

#include "snapping/SnapAction.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class KitLabel;
class QVariantAnimation;
class ShortcutRecorder;
class ShortcutStore;
class SnapMiniPreview;

// One action of the snapping page: its miniature (a click runs the action), its title, its
// shortcut badge and, while the shortcut clashes, a conflict line.
class SnapTile : public QWidget
{
    Q_OBJECT

public:
    static inline const QString helpText =
        QStringLiteral("Önizlemeye tıklayınca son kullandığınız pencereye uygular");
    static inline const QString conflictHelpText =
        QStringLiteral("Bu kısayolu başka bir eylem de kullanıyor; yalnız biri çalışır.");

    SnapTile(SnapAction action, const QStringList &conflicts, std::function<void()> perform,
             ShortcutStore &store, QWidget *parent = nullptr);

    SnapAction action() const { return m_action; }
    void setConflicts(const QStringList &conflicts);
    QStringList conflicts() const { return m_conflicts; }
    // "Çakışma: " and the labels, empty without a clash.
    QString conflictText() const;
    bool hover() const { return m_hover; }
    void setHover(bool hover);

    SnapMiniPreview *preview() const { return m_preview; }
    ShortcutRecorder *recorder() const { return m_recorder; }
    QWidget *conflictLine() const { return m_conflictLine; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    SnapAction m_action;
    QStringList m_conflicts;
    std::function<void()> m_perform;
    bool m_hover = false;
    qreal m_progress = 0;
    QPointer<QVariantAnimation> m_animation;
    SnapMiniPreview *m_preview;
    ShortcutRecorder *m_recorder;
    QWidget *m_conflictLine;
    KitLabel *m_conflictLabel;
};
