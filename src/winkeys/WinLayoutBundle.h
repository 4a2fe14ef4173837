#pragma once

#include "platform/FileSystem.h"
#include "winkeys/WinLayoutBuildOptions.h"
#include "winkeys/WinLayoutID.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// The one keyboard-layout bundle the suite writes, and the operations on the installed one.
// Every operation takes the parent folder; none keeps state.
namespace WinLayoutBundle {

inline const QString bundleName = QStringLiteral("Tessaran Windows Klavyeleri.bundle");
inline const QString temporaryName = QStringLiteral(".Tessaran Windows Klavyeleri.bundle.yaziliyor");
const QString &bundleID();
const QString &legacyBundleID();

QString url(const QString &parent);
bool exists(const QString &parent);
QList<WinLayoutID> installedLayouts(const QString &parent);
std::optional<QString> installedBundleID(const QString &parent);
QVariantMap infoPlist(const QList<WinLayoutID> &layouts, const QString &version);

// Writes the bundle under a temporary name and swaps it in whole; on failure the installed
// bundle is as it was. Nothing outside `parent` is written or removed.
std::optional<FileSystem::Error> write(const QString &parent, const QList<WinLayoutID> &layouts,
                                       const WinLayoutBuildOptions &options,
                                       const std::optional<QByteArray> &icns, const QString &version);
bool isUpToDate(const QString &parent, const QList<WinLayoutID> &layouts,
                const WinLayoutBuildOptions &options);
// Calls `remover` with the bundle's path when something is there.
std::optional<FileSystem::Error>
remove(const QString &parent,
       const std::function<std::optional<FileSystem::Error>(const QString &)> &remover);

} // namespace WinLayoutBundle
