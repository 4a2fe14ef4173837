#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <array>
#include <optional>

// The settings an XSETTINGS manager (the desktop's settings daemon) publishes on its window, in the
// property's binary form: a byte-order byte, a serial and a list of typed settings. Another program
// writes those bytes, so every length is checked against what is there.
namespace XSettings {

struct Setting
{
    enum class Type : quint8
    {
        integer = 0,
        string = 1,
        color = 2,
    };
    Type type = Type::integer;
    qint32 integer = 0;
    QByteArray string;
    std::array<quint16, 4> color{}; // red, blue, green, alpha as the format orders them
    quint32 lastChangeSerial = 0;
};

struct Settings
{
    quint32 serial = 0;
    QHash<QByteArray, Setting> values; // a later setting of the same name wins
};

// The property's bytes; nullopt when they are not a whole, well-formed list (an unknown byte
// order or type, a count or a length that runs past the end).
std::optional<Settings> parse(QByteArrayView bytes);

// The integer of that name; nullopt when there is none or it has another type.
std::optional<qint32> integer(const Settings &settings, const QByteArray &name);

} // namespace XSettings
