#include "files/windows/SidebarViewController.h"

#include <QWidget>

SidebarViewController::SidebarViewController(QObject *parent)
    : QObject(parent)
{
}

SidebarViewController::~SidebarViewController()
{
    delete m_view;
}

QWidget *SidebarViewController::view()
{
    if (!m_view) {
        m_view = new QWidget;
        m_view->setObjectName(QStringLiteral("files.sidebar"));
        m_view->setMinimumWidth(190);
        m_view->setMaximumWidth(340);
    }
    return m_view;
}

void SidebarViewController::highlight(const QString &folder)
{
    m_highlighted = folder;
}

void SidebarViewController::stopObserving() {}
