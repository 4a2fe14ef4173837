#pragma once

#include "ui/LayoutAudit.h"

#include <QSize>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

// The check every page test makes of its page in the main window at the smallest window size:
// no text cut without an ellipsis, no control beyond the page's edges.
namespace PageAudit {

inline const QSize minimumWindow{860, 560};

// One failure listing every fault the kit finds in `window`; `what` names the page and its state.
inline void expectFits(const QWidget &window, const QString &what)
{
    const QStringList faults = LayoutAudit::problems(&window);
    EXPECT_TRUE(faults.isEmpty()) << what.toStdString() << ":\n  "
                                  << faults.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace PageAudit
