#pragma once

#include "programs/LeftoverItem.h"
#include "programs/ProgramInfo.h"
#include "programs/ProgramsRoots.h"

#include <QSet>
#include <functional>
#include <optional>

// What an application left in the first level of the Library category folders, decided from
// entry names alone.
namespace LeftoverScan {

struct Category
{
    QString dir; // relative to a Library folder
    QString title;
    bool byName = false; // entries may also match by application name
};

struct Match
{
    bool certain = false;
    QString reason;
    bool operator==(const Match &) const = default;
};

// Lists a folder's entry names; absent when it cannot be read.
using Lister = std::function<std::optional<QStringList>(const QString &folder)>;

const QList<Category> &userCategories();
const QList<Category> &systemCategories();
const QSet<QString> &genericNames();

// The entry name without the first fitting suffix of ".plist", ".savedState", ".binarycookies".
QString stem(const QString &entry);

std::optional<Match> match(const QString &entry, const std::optional<QString> &bundleID,
                           const QStringList &names, const std::optional<QString> &teamID, bool byName,
                           bool groupContainers, const QSet<QString> &otherIDs);

// User Library before the system Library, categories in table order, entries sorted.
QList<LeftoverItem> scan(const ProgramInfo &app, const std::optional<QString> &teamID,
                         const ProgramsRoots &roots, const QSet<QString> &installedIDs, const Lister &list);

} // namespace LeftoverScan
