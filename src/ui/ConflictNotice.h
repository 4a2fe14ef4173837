#pragma once

#include "ui/Panel.h"

#include <QStringList>

class KitLabel;

// Warns that other running applications do the same job as a feature of ours.
class ConflictNotice : public Panel
{
    Q_OBJECT

public:
    ConflictNotice(const QStringList &apps, const QString &what, QWidget *parent = nullptr);

    void setApps(const QStringList &apps);
    static QString headline(const QStringList &apps);
    static QString explanation(const QString &what);

    QString headlineText() const;
    QString explanationText() const;

private:
    KitLabel *m_headline;
    KitLabel *m_explanation;
};
