#include "winkeys/WinLayoutBuildOptions.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace MacKeyboardKinds {

QString toString(MacKeyboardKind kind)
{
    return kind == MacKeyboardKind::ansi ? QStringLiteral("ansi") : QStringLiteral("iso");
}

std::optional<MacKeyboardKind> fromString(const QString &raw)
{
    for (MacKeyboardKind kind : allCases)
        if (toString(kind) == raw)
            return kind;
    return std::nullopt;
}

QString title(MacKeyboardKind kind)
{
    return kind == MacKeyboardKind::ansi ? QStringLiteral("ANSI") : QStringLiteral("ISO");
}

} // namespace MacKeyboardKinds

namespace AltGrModes {

QString toString(AltGrMode mode)
{
    return mode == AltGrMode::rightOptionOnly ? QStringLiteral("rightOptionOnly")
                                              : QStringLiteral("bothOptions");
}

std::optional<AltGrMode> fromString(const QString &raw)
{
    for (AltGrMode mode : allCases)
        if (toString(mode) == raw)
            return mode;
    return std::nullopt;
}

} // namespace AltGrModes

QByteArray WinLayoutBuildOptions::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("keyboard"), MacKeyboardKinds::toString(keyboard));
    object.insert(QStringLiteral("altGr"), AltGrModes::toString(altGr));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<WinLayoutBuildOptions> WinLayoutBuildOptions::fromJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue keyboard = object.value(QStringLiteral("keyboard"));
    const QJsonValue altGr = object.value(QStringLiteral("altGr"));
    if (!keyboard.isString() || !altGr.isString())
        return std::nullopt;
    const auto kind = MacKeyboardKinds::fromString(keyboard.toString());
    const auto mode = AltGrModes::fromString(altGr.toString());
    if (!kind || !mode)
        return std::nullopt;
    return WinLayoutBuildOptions{*kind, *mode};
}
