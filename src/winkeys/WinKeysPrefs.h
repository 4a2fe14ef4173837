#pragma once

#include "platform/SettingKey.h"
#include "winkeys/WinLayoutBuildOptions.h"
#include "winkeys/WinShortcutOptions.h"

#include <optional>

// The Windows keys module's settings, each read and written only through its row.
namespace WinKeysPrefs {
// Absent (or not decodable) reads as none, never as a default built here: the default options list
// the terminals installed, which must not be read while the program is still being loaded.
inline const SettingKey<std::optional<WinShortcutOptions>> shortcuts{
    QStringLiteral("winKeysShortcuts"), std::nullopt,
    +[](const QVariant &stored, const std::optional<WinShortcutOptions> &) {
        return WinShortcutOptions::fromJson(stored.toByteArray());
    },
    +[](const std::optional<WinShortcutOptions> &options) {
        return options ? QVariant(options->toJson()) : QVariant();
    }};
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
