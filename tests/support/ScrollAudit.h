#pragma once

#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

// A scrolling page shows its bar only when there is something to scroll to, and never scrolls
// past its content into empty space.
namespace ScrollAudit {

// How far below its last visible part a page's column may reach: its bottom margin.
inline constexpr int slack = 32;

inline void expectScrollsOnlyItsContent(const QScrollArea &area, const QString &what)
{
    const QScrollBar *bar = area.verticalScrollBar();
    const QWidget *content = area.widget();
    ASSERT_NE(content, nullptr) << what.toStdString();
    int bottom = 0;
    for (const QWidget *child : content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(content))
            bottom = std::max(bottom, child->geometry().bottom() + 1);
    if (bar->maximum() == 0) {
        EXPECT_FALSE(bar->isVisible()) << what.toStdString() << ": a bar with nothing to scroll";
    } else {
        EXPECT_LE(content->height() - bottom, slack)
            << what.toStdString() << ": scrolls " << content->height() - bottom << " px past its content";
    }
}

} // namespace ScrollAudit
