#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

// The preview pane of one window: the selected item described and shown.
class PreviewViewController : public QObject
{
    Q_OBJECT

public:
    explicit PreviewViewController(QObject *parent = nullptr);
    ~PreviewViewController() override;

    QWidget *view();
    void show(const QStringList &paths);
    void tearDown();

    const QStringList &shown() const { return m_shown; }
    int showCount() const { return m_showCount; }

private:
    QPointer<QWidget> m_view;
    QStringList m_shown;
    int m_showCount = 0;
};
