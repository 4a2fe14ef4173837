#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

// The input menu's icon of the generated layouts: a rounded square with a bold "W".
namespace WinLayoutIcon {

// The icon drawn at `pixels` × `pixels` (16 points scaled).
QImage render(int pixels);
// The complete icns file in the bundle's five sizes; nothing when no size could be rendered.
// Needs a QGuiApplication (text is drawn).
std::optional<QByteArray> renderICNS();

} // namespace WinLayoutIcon
