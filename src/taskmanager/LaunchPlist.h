#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The facts of a launchd job property list the startup tab needs. Reading is lenient: a key
// missing or of another type leaves its field at the default.
struct LaunchPlist
{
    std::optional<QString> label;
    std::optional<QString> program;
    QStringList arguments;
    bool runAtLoad = false;
    bool atBoot = false; // what loads it is the machine's start, not a login
    bool keepAlive = false;
    std::optional<qint64> startInterval;
    bool calendar = false;
    bool watchPaths = false;
    bool disabledKey = false;
    QStringList associatedBundleIDs;
    std::optional<QString> bundleProgram;

    // Nothing when the bytes are not a property list whose top level is a dictionary.
    static std::optional<LaunchPlist> parse(const QByteArray &bytes);
    QString scheduleText() const;
    static QString intervalText(qint64 seconds);

    bool operator==(const LaunchPlist &other) const = default;
};
