#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Where an application came from; the raw value is also its title. On this desktop the store is
// Flatpak, "Paket" a package of the distribution, "İndirilen" what the user put there and
// "Sistem" the packages of the base system.
enum class ProgramSource
{
    appStore,
    homebrew,
    downloaded,
    package,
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
    bool appStore = false; // from the store: a Flatpak
    std::optional<QString> caskToken; // filled from Homebrew's listings

    // Applications of this desktop: a desktop entry (then `path` is the entry's file and
    // `bundleID` its desktop-file id), owned by a package or a Flatpak, or a user's own.
    std::optional<QString> package;   // owning dpkg package
    std::optional<QString> flatpakID; // Flatpak application id
    bool flatpakUser = false;         // installed with --user
    QString executable;               // file name of the program Exec starts
    QString programPath;              // the program itself when it lives under the home
    QString programFile;              // the program Exec starts, found; its access time is the last use
    QString iconName;                 // the entry's Icon key

    const QString &id() const { return path; }
    ProgramSource source() const;
    // The name, then the bundle names; empty ones and case-insensitive repeats dropped.
    QStringList allNames() const;

    bool operator==(const ProgramInfo &) const = default;
};
