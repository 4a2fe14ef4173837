#include "files/windows/BrowserViewController.h"

#include <QLabel>
#include <QVBoxLayout>

BrowserViewController::BrowserViewController(QObject *parent)
    : QObject(parent)
{
}

BrowserViewController::~BrowserViewController()
{
    delete m_view;
}

QWidget *BrowserViewController::view()
{
    if (!m_view) {
        m_view = new QWidget;
        m_view->setObjectName(QStringLiteral("files.browser"));
        m_view->setMinimumWidth(360);
        auto *layout = new QVBoxLayout(m_view);
        m_label = new QLabel(m_view);
        layout->addWidget(m_label);
    }
    return m_view;
}

void BrowserViewController::show(const QString &folder, const QStringList &select)
{
    if (folder != m_folder)
        m_query.clear();
    m_folder = folder;
    m_selection = select;
    ++m_reloads;
    if (m_label)
        m_label->setText(folder);
}

void BrowserViewController::reload(bool keepSelection, bool)
{
    if (!keepSelection)
        m_selection.clear();
    ++m_reloads;
}

void BrowserViewController::focusList()
{
    if (m_view)
        m_view->setFocus();
}

void BrowserViewController::setQuery(const QString &query)
{
    m_query = query;
}

void BrowserViewController::startDeepSearch() {}

void BrowserViewController::selectItem(int) {}

void BrowserViewController::select(const QStringList &paths, bool)
{
    m_selection = paths;
}

void BrowserViewController::setMode(const QString &mode)
{
    m_mode = mode;
}

void BrowserViewController::tearDown() {}
