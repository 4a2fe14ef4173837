#include "ui/Appearance.h"

#include "platform/Log.h"
#include "platform/ReduceMotion.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace {

Appearance::Mode g_appearanceMode = Appearance::Mode::light;

QPalette appearancePalette(Appearance::Mode mode)
{
    QPalette p;
    const bool dark = mode == Appearance::Mode::dark;
    const QColor window = dark ? QColor(30, 30, 32) : QColor(242, 242, 245);
    const QColor base = dark ? QColor(40, 40, 43) : QColor(255, 255, 255);
    const QColor text = dark ? QColor(255, 255, 255, 222) : QColor(0, 0, 0, 218);
    const QColor button = dark ? QColor(62, 62, 66) : QColor(252, 252, 253);
    const QColor disabledText = dark ? QColor(255, 255, 255, 80) : QColor(0, 0, 0, 70);
    const QColor accent = dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, dark ? QColor(46, 46, 50) : QColor(246, 246, 248));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::ToolTipBase, dark ? QColor(50, 50, 54) : QColor(255, 255, 240));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Light, dark ? QColor(80, 80, 84) : QColor(255, 255, 255));
    p.setColor(QPalette::Midlight, dark ? QColor(70, 70, 74) : QColor(230, 230, 234));
    p.setColor(QPalette::Mid, dark ? QColor(60, 60, 64) : QColor(200, 200, 205));
    p.setColor(QPalette::Dark, dark ? QColor(20, 20, 22) : QColor(160, 160, 166));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 120));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

} // namespace

void Appearance::apply(Mode mode)
{
    g_appearanceMode = mode;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QApplication::setPalette(appearancePalette(mode));
    // Custom-painted kit pieces read their colours when they paint.
    for (QWidget *w : QApplication::allWidgets())
        w->update();
}

Appearance::Mode Appearance::current()
{
    return g_appearanceMode;
}

bool Appearance::isDark()
{
    return g_appearanceMode == Mode::dark;
}

namespace {
bool g_appearanceReduceMotion = false;
} // namespace

bool Appearance::reduceMotion()
{
    return g_appearanceReduceMotion;
}

void Appearance::setReduceMotion(bool on)
{
    if (on == g_appearanceReduceMotion)
        return;
    g_appearanceReduceMotion = on;
    Q_EMIT notifier().reduceMotionChanged(on);
}

AppearanceNotifier &Appearance::notifier()
{
    static AppearanceNotifier notifier;
    return notifier;
}

void Appearance::followSystemMotion()
{
    auto *app = QCoreApplication::instance();
    if (!app || app->findChild<ReduceMotionWatch *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    auto *watch = new ReduceMotionWatch({}, {}, app);
    QObject::connect(watch, &ReduceMotionWatch::reduceChanged, watch, &Appearance::setReduceMotion);
    QObject::connect(watch, &ReduceMotionWatch::ready, watch, [watch] {
        Log::info(QStringLiteral("appearance"),
                  QStringLiteral("reduce motion: %1 (%2)")
                      .arg(watch->reduce() ? QStringLiteral("on") : QStringLiteral("off"), watch->source()));
    });
}
