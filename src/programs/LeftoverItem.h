#pragma once

#include <QString>

// One leftover entry: a whole file or folder found at the first level of a Library category.
struct LeftoverItem
{
    QString path;
    QString category;        // the category's title
    bool needsAdmin = false; // lies in a system folder
    bool certain = false;
    QString reason;
    // A configuration file dpkg keeps for this package: "apt-get purge" removes it, not a move.
    QString package;

    const QString &id() const { return path; }
    QString name() const { return path.section(QLatin1Char('/'), -1); }

    bool operator==(const LeftoverItem &) const = default;
};
