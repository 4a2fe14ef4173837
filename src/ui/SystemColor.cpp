#include "ui/SystemColor.h"

#include "ui/Appearance.h"

namespace {

QColor syscolPick(QColor light, QColor dark)
{
    return Appearance::isDark() ? dark : light;
}

} // namespace

QColor SystemColor::red()
{
    return syscolPick({255, 59, 48}, {255, 69, 58});
}
QColor SystemColor::orange()
{
    return syscolPick({255, 149, 0}, {255, 159, 10});
}
QColor SystemColor::yellow()
{
    return syscolPick({255, 204, 0}, {255, 214, 10});
}
QColor SystemColor::green()
{
    return syscolPick({52, 199, 89}, {48, 209, 88});
}
QColor SystemColor::mint()
{
    return syscolPick({0, 199, 190}, {99, 230, 226});
}
QColor SystemColor::teal()
{
    return syscolPick({48, 176, 199}, {64, 200, 224});
}
QColor SystemColor::cyan()
{
    return syscolPick({50, 173, 230}, {100, 210, 255});
}
QColor SystemColor::blue()
{
    return syscolPick({0, 122, 255}, {10, 132, 255});
}
QColor SystemColor::indigo()
{
    return syscolPick({88, 86, 214}, {94, 92, 230});
}
QColor SystemColor::purple()
{
    return syscolPick({175, 82, 222}, {191, 90, 242});
}
QColor SystemColor::pink()
{
    return syscolPick({255, 45, 85}, {255, 55, 95});
}
QColor SystemColor::gray()
{
    return syscolPick({142, 142, 147}, {152, 152, 157});
}

QColor SystemColor::primary()
{
    return syscolPick({0, 0, 0}, {255, 255, 255});
}
QColor SystemColor::label()
{
    return syscolPick({0, 0, 0, 218}, {255, 255, 255, 222});
}
QColor SystemColor::secondaryLabel()
{
    return syscolPick({60, 60, 67, 153}, {235, 235, 245, 153});
}
QColor SystemColor::tertiaryLabel()
{
    return syscolPick({60, 60, 67, 77}, {235, 235, 245, 77});
}
QColor SystemColor::separator()
{
    return syscolPick({0, 0, 0, 26}, {255, 255, 255, 26});
}
QColor SystemColor::controlBackground()
{
    return syscolPick({255, 255, 255}, {44, 44, 47});
}
QColor SystemColor::windowBackground()
{
    return syscolPick({242, 242, 245}, {30, 30, 32});
}
QColor SystemColor::secondaryBackground()
{
    return syscolPick({252, 252, 253}, {42, 42, 45});
}
QColor SystemColor::sidebarMaterial()
{
    return syscolPick({229, 229, 234}, {38, 38, 41});
}
QColor SystemColor::accent()
{
    return blue();
}

QColor SystemColor::kitAccent()
{
    static const QColor accent = QColor::fromRgbF(0.0f, 0.47f, 0.84f, 1.0f);
    return accent;
}

QColor SystemColor::withOpacity(QColor c, qreal opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}
