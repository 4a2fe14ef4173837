#pragma once

#include "env/EnvConfig.h"
#include "ui/Panel.h"

class EnvStore;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// The environment a new login shell ends up with, searchable, each variable marked with where it
// comes from.
class CurrentEnvPanel : public Panel
{
    Q_OBJECT

public:
    struct Row
    {
        QString name;
        QString value;
        EnvSource source;
        bool operator==(const Row &) const = default;
    };

    CurrentEnvPanel(EnvStore &store, bool hideValues, QWidget *parent = nullptr);

    // The rows shown: filtered by the query (both sides lower-cased), sorted by name.
    static QList<Row> rows(const QMap<QString, QString> &current, const QSet<QString> &mine,
                           const QString &query);
    QList<Row> rows() const;
    // The caption, naming the login shell the capture starts.
    static QString caption(const QString &shell);

    void setHideValues(bool hide);
    void setQuery(const QString &query);
    QStringList shownValues() const;
    QPushButton *refreshButton() const { return m_refresh; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();

    EnvStore &m_store;
    bool m_hideValues;
    QLineEdit *m_search;
    QProgressBar *m_busy;
    QPushButton *m_refresh;
    QLabel *m_error;
    QLabel *m_caption;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
};
