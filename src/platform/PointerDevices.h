#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The pointing devices the kernel's input layer lists in /proc/bus/input/devices: every device
// with a mouse handler (mice, touchpads, trackballs, tablets). The list only names what is
// plugged in; no program may read or change other programs' pointer events through it.
namespace PointerDevices {

struct Device
{
    QString name;
    bool touchpad = false; // a touchpad or trackpad, by its name or its absolute axes without relative ones
    bool operator==(const Device &) const = default;
};

// The devices of one listing, in its order.
QList<Device> parse(const QByteArray &listing);
// The devices listed now (the file under the system root, through the bounded reader); none when
// the file is missing or unreadable, as in a container.
QList<Device> connected();

} // namespace PointerDevices
