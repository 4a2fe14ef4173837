// The sidebar's rows: their highlight colours and that nothing under the list is drawn by a style sheet.
#include "shell/Sidebar.h"

#include "../support/LookShots.h"
#include "../support/WindowShots.h"
#include "../ui/UiFixture.h"
#include "ui/SystemColor.h"

#include <QApplication>
#include <QHoverEvent>
#include <QListWidget>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SidebarTest : public UiTest
{
protected:
    static QColor over(const QColor &top, const QColor &under)
    {
        const double a = top.alphaF();
        return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
                                float(top.greenF() * a + under.greenF() * (1 - a)),
                                float(top.blueF() * a + under.blueF() * (1 - a)));
    }

    static void expectNear(const QColor &seen, const QColor &expected, const std::string &what)
    {
        EXPECT_LE(std::abs(seen.red() - expected.red()), 2)
            << what << " " << seen.name().toStdString() << " expected " << expected.name().toStdString();
        EXPECT_LE(std::abs(seen.green() - expected.green()), 2) << what;
        EXPECT_LE(std::abs(seen.blue() - expected.blue()), 2) << what;
    }

    static void hover(QListWidget *list, const QPoint &pos)
    {
        QHoverEvent move(QEvent::HoverMove, pos, list->viewport()->mapToGlobal(pos), QPoint(-1, -1));
        QApplication::sendEvent(list->viewport(), &move);
        QApplication::processEvents();
    }
};

// Selected at 10 % of the primary colour, hovered at 4 %, the rest the sidebar's own; in both
// appearances, as the colours are read when the window is built.
TEST_F(SidebarTest, SelectedAndHoveredRowsAreTinted)
{
    LookShots::eachLook([&](Appearance::Mode mode) {
        const std::string name = mode == Appearance::Mode::dark ? "dark" : "light";
        AppState &s = makeState();
        s.setSelected(QStringLiteral("files"));
        Sidebar sidebar(s);
        sidebar.resize(220, 640);
        sidebar.show();
        QApplication::processEvents();
        QListWidget *list = sidebar.list();

        const QRect selected = list->visualItemRect(sidebar.itemFor(QStringLiteral("files")));
        const QRect hovered = list->visualItemRect(sidebar.itemFor(QStringLiteral("alttab")));
        const QRect plain = list->visualItemRect(sidebar.itemFor(QStringLiteral("overview")));
        ASSERT_FALSE(selected.isEmpty());
        hover(list, hovered.center());

        const QImage shot = sidebar.grab().toImage();
        shot.save(WindowShots::path(QStringLiteral("sidebar-rows-%1.png").arg(QString::fromStdString(name))));
        // Right of the status dot, in the row's margin, away from the rounded corners.
        const auto sample = [&](const QRect &row) {
            return shot.pixelColor(
                list->viewport()->mapTo(&sidebar, QPoint(row.right() - 4, row.center().y())));
        };
        const QColor ground = SystemColor::sidebarMaterial();
        const QColor primary = SystemColor::primary();
        expectNear(sample(selected), over(SystemColor::withOpacity(primary, 0.10), ground),
                   name + " selected");
        expectNear(sample(hovered), over(SystemColor::withOpacity(primary, 0.04), ground), name + " hovered");
        expectNear(sample(plain), ground, name + " plain");
        // The corners are rounded: the row's very corner keeps the sidebar's colour.
        expectNear(shot.pixelColor(list->viewport()->mapTo(&sidebar, selected.topLeft())), ground,
                   name + " corner");

        // A section header under the pointer stays untinted.
        const QRect header = list->visualItemRect(list->item(1));
        ASSERT_EQ(list->item(1)->flags(), Qt::NoItemFlags);
        hover(list, header.center());
        expectNear(sidebar.grab().toImage().pixelColor(
                       list->viewport()->mapTo(&sidebar, QPoint(header.right() - 4, header.center().y()))),
                   ground, name + " header under the pointer");

        // The selected row under the pointer keeps the selection's tint.
        hover(list, selected.center());
        const QImage again = sidebar.grab().toImage();
        expectNear(again.pixelColor(list->viewport()->mapTo(
                       &sidebar, QPoint(selected.right() - 4, selected.center().y()))),
                   over(SystemColor::withOpacity(primary, 0.10), ground),
                   name + " selected under the pointer");
    });
}

// A style sheet on the list would put every row, label and icon through the sheet's polish.
TEST_F(SidebarTest, NoRowIsDrawnByAStyleSheet)
{
    AppState &s = makeState();
    Sidebar sidebar(s);
    sidebar.show();
    QApplication::processEvents();
    QList<QWidget *> widgets = sidebar.list()->viewport()->findChildren<QWidget *>();
    widgets << sidebar.list() << sidebar.list()->viewport();
    ASSERT_GT(widgets.size(), 20);
    for (QWidget *w : widgets)
        EXPECT_FALSE(w->style()->inherits("QStyleSheetStyle"))
            << w->metaObject()->className() << " " << w->objectName().toStdString();
}

// The list keeps its inset: the first row starts 8 below and 10 in from the list's edges.
TEST_F(SidebarTest, RowsKeepTheListsInset)
{
    AppState &s = makeState();
    Sidebar sidebar(s);
    sidebar.resize(220, 640);
    sidebar.show();
    QApplication::processEvents();
    QListWidget *list = sidebar.list();
    const QRect first = list->visualItemRect(list->item(0));
    const QPoint topLeft = list->viewport()->mapTo(list, first.topLeft());
    EXPECT_EQ(topLeft, QPoint(10, 8));
    EXPECT_EQ(list->viewport()->mapTo(list, first.topRight()).x(), list->width() - 1 - 10);
    EXPECT_FALSE(list->viewport()->autoFillBackground());
}

} // namespace
