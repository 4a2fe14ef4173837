#pragma once

#include <QWidget>

class KitLabel;
class QHBoxLayout;

// A settings line: title and optional detail on the left, the control at the trailing edge.
class SettingRow : public QWidget
{
    Q_OBJECT

public:
    SettingRow(const QString &title, const QString &detail, QWidget *control, QWidget *parent = nullptr);
    SettingRow(const QString &title, QWidget *control, QWidget *parent = nullptr);

    void setDetail(const QString &detail); // "" hides it
    void setTitle(const QString &title);
    QString title() const;
    QString detail() const;
    QWidget *control() const { return m_control; }

private:
    KitLabel *m_title;
    KitLabel *m_detail;
    QWidget *m_control;
};
