#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The folders that hold application bundles, and the bundles in them: the workspace's default
// answer, on Qt Core alone so that a command-line run can ask it without the windowed program.
namespace ApplicationFolders {

// "/Applications", its "Utilities", "/System/Applications" and its "Utilities" under the system
// root, then "Applications" in the home folder.
QStringList standard();
// Every application bundle in those folders, one level deep, in folder order.
QStringList bundles(const QStringList &folders);
// The first of these bundles with this bundle identifier (exact match).
std::optional<QString> find(const QStringList &bundles, const QString &bundleID);

} // namespace ApplicationFolders
