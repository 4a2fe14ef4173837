#pragma once

#include "env/EnvConfig.h"

#include <QWidget>

class EnvContent;
class KitLabel;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SettingRow;
class SwitchToggle;

// The tab "Kullanıcı": the PATH row and one row per variable, and where the document applies.
class EnvUserTab : public QWidget
{
    Q_OBJECT

public:
    explicit EnvUserTab(EnvContent &page, QWidget *parent = nullptr);

    // What a row shows for a value: bullets while masked (4 to 16), else line feeds as "⏎".
    static QString shownValue(const QString &value, bool hide);
    static QString pathRowValue(const EnvConfig &config);
    // "N klasör yok" for the missing folders of the PATH additions; "" when none.
    static QString pathRowWarning(const EnvConfig &config, const QString &home);

    void redraw();
    void editSelection();
    void deleteSelection();

    // For tests and the status line: the rows' names and shown values, in order.
    QStringList rowNames() const;
    QStringList rowValues() const;
    QString rowWarning() const;
    QPushButton *button(const QString &objectName) const;
    QString statusText() const;
    QString statusCommand() const;
    // The shell rows' titles and details, as shown.
    SettingRow *shellRow() const { return m_zshRow; }
    SettingRow *otherShellRow() const { return m_otherRow; }

private:
    EnvContent &m_page;
    QVBoxLayout *m_rows;
    QWidget *m_rowsHolder;
    QWidget *m_loadProblem;
    KitLabel *m_loadProblemText;
    QPushButton *m_edit;
    QPushButton *m_delete;
    SettingRow *m_zshRow;
    QPushButton *m_link;
    QPushButton *m_unlink;
    SwitchToggle *m_bash;
    SettingRow *m_otherRow;
    QWidget *m_otherDivider;
    SwitchToggle *m_agent;
    QWidget *m_statusDivider;
    QWidget *m_status;
    QLabel *m_statusText;
    QLabel *m_statusCommand;
};
