#pragma once

#include "platform/SettingKey.h"
#include "winkeys/WinLayoutBuildOptions.h"
#include "winkeys/WinShortcutOptions.h"

#include <optional>

// The Windows keys module's settings, each read and written only through its row.
namespace WinKeysPrefs {
inline const SettingKey<WinShortcutOptions> shortcuts{
    QStringLiteral("winKeysShortcuts"), WinShortcutOptions{},
    +[](const QVariant &stored, const WinShortcutOptions &fallback) {
        return WinShortcutOptions::fromJson(stored.toByteArray()).value_or(fallback);
    },
    +[](const WinShortcutOptions &options) { return QVariant(options.toJson()); }};
// Absent (or not decodable) until the user chooses: the default depends on the keyboard found.
inline const SettingKey<std::optional<WinLayoutBuildOptions>> build{
    QStringLiteral("winKeysLayoutBuild"), std::nullopt,
    +[](const QVariant &stored, const std::optional<WinLayoutBuildOptions> &) {
        return WinLayoutBuildOptions::fromJson(stored.toByteArray());
    },
    +[](const std::optional<WinLayoutBuildOptions> &build) { return build ? QVariant(build->toJson()) : QVariant(); }};
// The input source in use before ours; absent means none was seen yet, which differs from "".
inline const SettingKey<std::optional<QString>> lastMacLayout{
    QStringLiteral("winKeysLastMacLayout"), std::nullopt,
    +[](const QVariant &stored, const std::optional<QString> &) { return std::optional<QString>(stored.toString()); },
    +[](const std::optional<QString> &id) { return id ? QVariant(*id) : QVariant(); }};
} // namespace WinKeysPrefs
