#pragma once

#include "WindowShots.h"
#include "XSession.h"
#include "ui/LayoutAudit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <QSize>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

// The check every page test makes of its page in the main window at the smallest window size:
// no text cut without an ellipsis, no control beyond the page's edges. CTest runs these tests a
// second time on a private X server (TESSARAN_TEST_PLATFORM=xcb, see tests/CMakeLists.txt), where
// the system's own fonts lay the pages out as users see them.
namespace PageAudit {

// "xcb" on that second run, else "offscreen"; for screenshot names.
inline QString platform()
{
    return QGuiApplication::platformName();
}

inline const QSize minimumWindow{860, 560};

// One failure listing every fault the kit finds in `window`; `what` names the page and its state.
inline void expectFits(const QWidget &window, const QString &what)
{
    const QStringList faults = LayoutAudit::problems(&window);
    EXPECT_TRUE(faults.isEmpty()) << what.toStdString() << ":\n  "
                                  << faults.join(QStringLiteral("\n  ")).toStdString();
}

// Buttons and pop-ups that do not come from the kit (Buttons, PopUpButton, Segmented, a
// borderless symbol): the desktop style's square ones, light grey in dark mode too.
inline QStringList foreignControls(const QWidget &root)
{
    QStringList out;
    for (const QWidget *w : root.findChildren<QWidget *>()) {
        if (!w->isVisible() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const bool kit = w->property("kitStyle").isValid() || w->property("segmentEdge").isValid();
        QString kind;
        if (const auto *push = qobject_cast<const QPushButton *>(w); push && !kit && !push->isFlat())
            kind = QStringLiteral("push button");
        else if (const auto *tool = qobject_cast<const QToolButton *>(w); tool && !kit && !tool->autoRaise())
            kind = QStringLiteral("tool button");
        else if (qobject_cast<const QComboBox *>(w) && !kit)
            kind = QStringLiteral("pop-up");
        if (kind.isEmpty())
            continue;
        // The parts of a list, a pop-up or a text field of their own (its clear button) are theirs.
        bool inner = false;
        for (const QWidget *up = w->parentWidget(); up && up != &root; up = up->parentWidget())
            inner = inner || qobject_cast<const QAbstractItemView *>(up) || qobject_cast<const QComboBox *>(up) ||
                    qobject_cast<const QLineEdit *>(up);
        if (inner)
            continue;
        QString text;
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            text = button->text().isEmpty() ? button->toolTip() : button->text();
        else
            text = static_cast<const QComboBox *>(w)->currentText();
        out << QStringLiteral("%1 '%2' (%3)").arg(kind, text, w->objectName());
    }
    return out;
}

inline void expectKitControls(const QWidget &root, const QString &what)
{
    const QStringList foreign = foreignControls(root);
    EXPECT_TRUE(foreign.isEmpty()) << what.toStdString() << ", not from the kit:\n  "
                                   << foreign.join(QStringLiteral("\n  ")).toStdString();
}

// The picture of a settled page saved for a person to look at, as `name`.png, after checking that it
// is drawn and that the page fits.
inline void shoot(QWidget &page, const QString &name)
{
    const QImage image = page.grab().toImage();
    WindowShots::expectDrawn(image, page.size(), name);
    expectFits(page, name);
    image.save(WindowShots::path(name + QStringLiteral(".png")));
}

} // namespace PageAudit

// In a page test: on the X11 run, skips when no X server can be started here and fails when the
// rig broke; nothing on the offscreen run.
#define TESSARAN_PAGE_PLATFORM()                                                                   \
    do {                                                                                           \
        if (qgetenv("TESSARAN_TEST_PLATFORM") == "xcb" && PageAudit::platform() != QLatin1String("xcb")) \
            TESSARAN_REQUIRE_X11();                                                                \
    } while (false)
