#pragma once

#include "taskmanager/ProcNode.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>

// What the CPU cell shows for a row's CPU figure (percent of one core).
struct CpuCell
{
    double value = 0; // after the scale
    double fraction = 0;
    QColor tint;
    QString text;

    static CpuCell make(double cpu, bool perCore, double cores);
};

// The port cell: the first three ports, "…" after them when there are more; every port in the tip.
struct PortCell
{
    QString text;
    QString toolTip;

    static PortCell make(const QList<quint16> &ports);
};

// A bar of a share: a 50 × 5 capsule, its filled part never narrower than 3 points.
class UsageBar : public QWidget
{
    Q_OBJECT

public:
    UsageBar(double fraction, const QColor &tint, QWidget *parent = nullptr);
    void set(double fraction, const QColor &tint);

    static constexpr qreal width = 50;
    static constexpr qreal height = 5;
    static qreal fillWidth(double fraction);
    static void paint(QPainter &p, const QRectF &rect, double fraction, const QColor &tint);

    QSize sizeHint() const override { return QSize(int(width), int(height)); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction;
    QColor m_tint;
};

// The 16-point icon of a process: a developer tool's badge, the application's icon, or a
// terminal symbol on a faint square.
class ProcIconView : public QWidget
{
    Q_OBJECT

public:
    ProcIconView(const ProcNode::Kind &kind, const QImage &icon, QWidget *parent = nullptr);
    void set(const ProcNode::Kind &kind, const QImage &icon);
    static void paint(QPainter &p, const QRectF &rect, const ProcNode::Kind &kind, const QImage &icon);
    QSize sizeHint() const override { return QSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProcNode::Kind m_kind;
    QImage m_icon;
};

class TaskModel;

// The icon view of one node, its image looked up in the model.
class ProcIcon : public ProcIconView
{
    Q_OBJECT

public:
    ProcIcon(const ProcNode &node, TaskModel &tasks, QWidget *parent = nullptr);
};

// The content of the name column.
struct NameCell
{
    QString id;
    int depth = 0;
    QString title;
    std::optional<QString> project;
    std::optional<ProcNode::Kind> kind;
    bool isProtected = false;
    bool isGroup = false;
    int groupCount = 0;
    bool hasChildren = false;
    bool isExpanded = false;
    QImage icon; // compared by identity (cacheKey)
    std::function<void()> toggle;

    static inline const QString protectedTip = QStringLiteral("Korumalı: sistem ya da Tessaran süreci");

    // Equality ignores `isGroup` and `toggle`.
    bool operator==(const NameCell &o) const;
    // The clear space before the chevron: 16 points per level below a tree root.
    qreal indent() const { return depth >= 1 ? (depth - 1) * 16.0 : 0.0; }
    // Where a click toggles, relative to the cell's rectangle.
    QRectF chevronRect(const QRectF &cell) const;
    // The protection mark: 6 points after the title (and project), as far as the cell allows.
    QRectF lockRect(const QRectF &cell, const QFont &base) const;
    void paint(QPainter &p, const QRectF &cell, const QFont &base) const;

private:
    struct Placement
    {
        qreal x = 0; // where the title starts
        qreal titleSpace = 0;
        QString shownTitle;
        qreal projectX = 0;
        qreal projectWidth = 0;
        QRectF lock;
    };
    Placement place(const QRectF &cell, const QFont &base) const;
};
