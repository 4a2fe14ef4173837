#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class FilesWindowController;
class QWidget;

// The sidebar of one window: quick-access folders, places and volumes.
class SidebarViewController : public QObject
{
    Q_OBJECT

public:
    explicit SidebarViewController(QObject *parent = nullptr);
    ~SidebarViewController() override;

    QPointer<FilesWindowController> controller;

    QWidget *view();
    void highlight(const QString &folder);
    void stopObserving();

    const QString &highlighted() const { return m_highlighted; }

private:
    QPointer<QWidget> m_view;
    QString m_highlighted;
};
