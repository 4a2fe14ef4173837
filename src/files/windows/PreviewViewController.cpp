#include "files/windows/PreviewViewController.h"

#include <QWidget>

PreviewViewController::PreviewViewController(QObject *parent)
    : QObject(parent)
{
}

PreviewViewController::~PreviewViewController()
{
    delete m_view;
}

QWidget *PreviewViewController::view()
{
    if (!m_view) {
        m_view = new QWidget;
        m_view->setObjectName(QStringLiteral("files.preview"));
        m_view->setMinimumWidth(240);
        m_view->setMaximumWidth(520);
    }
    return m_view;
}

void PreviewViewController::show(const QStringList &paths)
{
    m_shown = paths;
    ++m_showCount;
}

void PreviewViewController::tearDown() {}
