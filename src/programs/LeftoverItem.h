#pragma once

#include <QString>

// One leftover entry: a whole file or folder found at the first level of a Library category.
struct LeftoverItem
{
    QString path;
    QString category;        // the category's title
    bool needsAdmin = false; // lies in the system Library
    bool certain = false;
    QString reason;

    const QString &id() const { return path; }
    QString name() const { return path.section(QLatin1Char('/'), -1); }

    bool operator==(const LeftoverItem &) const = default;
};
