#include "platform/KeyDownMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Delivers one press the way the platform does: the shortcut-override query to the focus widget,
// then, unless a shortcut took it, the press itself; then the release.
bool kdmPress(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QKeyEvent query(QEvent::ShortcutOverride, key, modifiers, text);
    query.ignore();
    QCoreApplication::sendEvent(target, &query);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    const bool delivered = QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
    return delivered;
}

TEST(KeyDownMonitorWidgetTest, EachPressReachesTheMonitorsOnceAndAConsumedOneGoesNoFurther)
{
    QLineEdit edit;
    QList<quint32> seen;
    bool consume = false;
    const auto token = KeyDownMonitor::add([&](const KeyDownEvent &e) {
        seen << e.keyCode;
        return consume;
    });

    kdmPress(&edit, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(edit.text(), QStringLiteral("a"));
    EXPECT_EQ(seen, QList<quint32>{0});

    consume = true;
    kdmPress(&edit, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(edit.text(), QStringLiteral("a")) << "the recorder swallows the key";
    EXPECT_EQ(seen, (QList<quint32>{0, 11}));

    KeyDownMonitor::remove(token);
    kdmPress(&edit, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    EXPECT_EQ(edit.text(), QStringLiteral("ac"));
    EXPECT_EQ(seen.size(), 2);
}

TEST(KeyDownMonitorWidgetTest, AConsumedPressAnswersTheShortcutQuerySoNoShortcutFires)
{
    QLineEdit edit;
    const auto token = KeyDownMonitor::add([](const KeyDownEvent &) { return true; });
    QKeyEvent query(QEvent::ShortcutOverride, Qt::Key_K, Qt::ControlModifier);
    query.ignore();
    QCoreApplication::sendEvent(&edit, &query);
    EXPECT_TRUE(query.isAccepted());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_K, Qt::ControlModifier);
    QCoreApplication::sendEvent(&edit, &release);
    KeyDownMonitor::remove(token);
}

} // namespace
