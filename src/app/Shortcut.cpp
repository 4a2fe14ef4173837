#include "app/Shortcut.h"

#include "app/KeyNames.h"
#include "platform/KeyDownMonitor.h"

#include <QJsonValue>

Shortcut Shortcut::fromEvent(quint32 keyCode, quint64 flags)
{
    quint32 mask = 0;
    if (flags & KeyDownEvent::commandFlag)
        mask |= commandMask;
    if (flags & KeyDownEvent::shiftFlag)
        mask |= shiftMask;
    if (flags & KeyDownEvent::optionFlag)
        mask |= optionMask;
    if (flags & KeyDownEvent::controlFlag)
        mask |= controlMask;
    return {keyCode, mask};
}

Shortcut Shortcut::fromEvent(const KeyDownEvent &event)
{
    return fromEvent(event.keyCode, event.modifierFlags);
}

bool Shortcut::isRecordable() const
{
    if (modifiers & (controlMask | optionMask | commandMask))
        return true;
    return KeyNames::isFunctionKey(keyCode);
}

QStringList Shortcut::displayText(const std::function<QString(quint32)> &keyName) const
{
    QStringList caps = KeyNames::modifierNames(modifiers);
    caps << keyName(keyCode);
    return caps;
}

QString Shortcut::displayString() const
{
    return displayText().join(u'+');
}

QStringList Shortcut::displayText() const
{
    return displayText([](quint32 code) { return KeyNames::layoutName(code); });
}

QJsonObject Shortcut::toJson() const
{
    return {{QStringLiteral("keyCode"), qint64(keyCode)}, {QStringLiteral("modifiers"), qint64(modifiers)}};
}

std::optional<Shortcut> Shortcut::fromJson(const QJsonObject &object)
{
    // Unsigned 32-bit integers only; anything else fails the whole decode.
    const auto readUInt32 = [&object](const QString &key) -> std::optional<quint32> {
        const QJsonValue value = object.value(key);
        if (!value.isDouble())
            return std::nullopt;
        const double number = value.toDouble();
        if (number < 0 || number > 4294967295.0 || number != double(qint64(number)))
            return std::nullopt;
        return quint32(qint64(number));
    };
    const auto code = readUInt32(QStringLiteral("keyCode"));
    const auto mask = readUInt32(QStringLiteral("modifiers"));
    if (!code || !mask)
        return std::nullopt;
    return Shortcut(*code, *mask);
}
