#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Where an application came from; the raw value is also its title.
enum class ProgramSource
{
    appStore,
    homebrew,
    downloaded,
    system
};

namespace ProgramSources {
QString title(ProgramSource source);
std::optional<ProgramSource> fromTitle(const QString &title); // exact match
QList<ProgramSource> all();
// Ascending by title in the locale's order.
bool lessThan(ProgramSource a, ProgramSource b);
} // namespace ProgramSources

// One application bundle.
struct ProgramInfo
{
    QString path;
    QString name; // file name without extension
    std::optional<QString> bundleID;
    std::optional<QString> version;
    QStringList bundleNames;  // display name, then bundle name, as far as present
    bool isProtected = false; // found in a system folder
    bool appStore = false;
    std::optional<QString> caskToken; // filled from Homebrew's listings

    const QString &id() const { return path; }
    ProgramSource source() const;
    // The name, then the bundle names; empty ones and case-insensitive repeats dropped.
    QStringList allNames() const;

    bool operator==(const ProgramInfo &) const = default;
};
