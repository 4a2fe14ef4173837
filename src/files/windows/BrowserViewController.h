#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class FilesWindowController;
class QWidget;
class QLabel;

// The folder browser of one window.
class BrowserViewController : public QObject
{
    Q_OBJECT

public:
    explicit BrowserViewController(QObject *parent = nullptr);
    ~BrowserViewController() override;

    QPointer<FilesWindowController> controller;
    std::function<void()> onSelectionChange;

    // The browser's view, made on first use.
    QWidget *view();

    void show(const QString &folder, const QStringList &select);
    void reload(bool keepSelection, bool scrollToTop);
    void focusList();
    void setQuery(const QString &query);
    void startDeepSearch();
    void selectItem(int row);
    void select(const QStringList &paths, bool scroll);
    void tearDown();

    const QString &folder() const { return m_folder; }
    const QString &query() const { return m_query; }
    QStringList selectedPaths() const { return m_selection; }
    QString mode() const { return m_mode; }
    void setMode(const QString &mode);
    int reloadCount() const { return m_reloads; }

private:
    QPointer<QWidget> m_view;
    QLabel *m_label = nullptr;
    QString m_folder;
    QString m_query;
    QStringList m_selection;
    QString m_mode = QStringLiteral("details");
    int m_reloads = 0;
};
