#include "winkeys/WinLayoutBuildOptions.h"

#include "platform/EnumText.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr auto kMacKeyboardKindNames = std::to_array<EnumText<MacKeyboardKind>>({
    {MacKeyboardKind::iso, u"iso"},
    {MacKeyboardKind::ansi, u"ansi"},
});

constexpr auto kMacKeyboardKindTitles = std::to_array<EnumText<MacKeyboardKind>>({
    {MacKeyboardKind::iso, u"ISO"},
    {MacKeyboardKind::ansi, u"ANSI"},
});

constexpr auto kAltGrModeNames = std::to_array<EnumText<AltGrMode>>({
    {AltGrMode::bothOptions, u"bothOptions"},
    {AltGrMode::rightOptionOnly, u"rightOptionOnly"},
});

} // namespace

namespace MacKeyboardKinds {

QString toString(MacKeyboardKind kind)
{
    return EnumTexts::toText(kMacKeyboardKindNames, kind);
}

std::optional<MacKeyboardKind> fromString(const QString &raw)
{
    return EnumTexts::fromText(kMacKeyboardKindNames, raw);
}

QString title(MacKeyboardKind kind)
{
    return EnumTexts::toText(kMacKeyboardKindTitles, kind);
}

} // namespace MacKeyboardKinds

namespace AltGrModes {

QString toString(AltGrMode mode)
{
    return EnumTexts::toText(kAltGrModeNames, mode);
}

std::optional<AltGrMode> fromString(const QString &raw)
{
    return EnumTexts::fromText(kAltGrModeNames, raw);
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
