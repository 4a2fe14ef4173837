#pragma once

#include <QWidget>

class EnvContent;
class QLabel;
class QVBoxLayout;
class SettingRow;
class SystemPathGroup;

// The tab "Sistem": the login PATH with the file that added each folder, and the session's PATH.
class EnvSystemTab : public QWidget
{
    Q_OBJECT

public:
    explicit EnvSystemTab(EnvContent &page, QWidget *parent = nullptr);
    void redraw();
    QList<SystemPathGroup *> groups() const;
    QString sessionText() const;
    QString sessionDetail() const;

private:
    EnvContent &m_page;
    QVBoxLayout *m_groups;
    QWidget *m_groupsHolder;
    SettingRow *m_sessionRow;
    QLabel *m_session;
};
