#pragma once

#include "env/PathAnalysis.h"

#include <QWidget>

class QLabel;

// One analysed PATH entry: a folder or warning symbol, the entry as written, and its marks.
class PathEntryLabel : public QWidget
{
    Q_OBJECT

public:
    explicit PathEntryLabel(const PathItem &item, QWidget *parent = nullptr);
    const PathItem &item() const { return m_item; }
    // The chips shown, in order ("Klasör yok", "Yinelenen").
    QStringList chips() const;

private:
    PathItem m_item;
};

// A named list of PATH folders (one file of the system PATH) with each entry's marks. Repeats
// are judged inside the group only.
class SystemPathGroup : public QWidget
{
    Q_OBJECT

public:
    SystemPathGroup(const QString &title, const QStringList &entries, const QString &home, bool mine,
                    QWidget *parent = nullptr);
    QList<PathEntryLabel *> labels() const;
    bool showsMine() const { return m_mine; }

private:
    bool m_mine;
};

