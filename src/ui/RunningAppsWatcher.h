#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class Desktop;
class QWidget;

// Keeps a page's list of running conflicting applications current: the display names of the
// watched bundle identifiers that belong to a running application, sorted. It refreshes when
// the view comes on screen and at every launch or quit while it is there.
class RunningAppsWatcher : public QObject
{
    Q_OBJECT

public:
    // `bundleIDs` maps a bundle identifier to the name shown; `running` receives the list.
    RunningAppsWatcher(QWidget *view, Desktop &desktop, QMap<QString, QString> bundleIDs,
                       std::function<void(const QStringList &)> running);

    void refresh();
    // The rule itself: names of the watched ids among the running ones, sorted without locale.
    static QStringList runningNames(const QMap<QString, QString> &bundleIDs,
                                    const QStringList &runningBundleIDs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_view;
    Desktop &m_desktop;
    QMap<QString, QString> m_bundleIDs;
    std::function<void(const QStringList &)> m_running;
};
