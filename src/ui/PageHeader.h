#pragma once

#include <QList>
#include <QWidget>

class KitLabel;
class QHBoxLayout;

// The header row of the module pages and the overview: icon, large title with a row of chips
// beside it, a subtitle of one or two lines, and a control at the trailing edge. The chips vanish together
// when they do not fit beside the title; the title never shrinks.
class PageHeader : public QWidget
{
    Q_OBJECT

public:
    PageHeader(const QString &title, const QString &subtitle, QWidget *icon, const QList<QWidget *> &chips,
               QWidget *trailing, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QList<QWidget *> chips() const { return m_chips; }
    bool chipsShown() const;
    QWidget *trailing() const { return m_trailing; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitChips();

    KitLabel *m_title;
    KitLabel *m_subtitle;
    QWidget *m_chipRow;
    QList<QWidget *> m_chips;
    QWidget *m_trailing;
    QWidget *m_icon;
};
