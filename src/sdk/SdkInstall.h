#pragma once

#include "sdk/SdkLanguage.h"

#include <QList>
#include <QString>
#include <optional>

// One installed version of a language.
struct SdkInstall
{
    SdkLanguage lang = SdkLanguage::java;
    QString version;
    QString vendor;
    SdkTool tool = SdkTool::homebrew;
    QString home;   // for Java, what JAVA_HOME names
    QString binDir; // the folder of its commands
    std::optional<QString> toolName;

    const QString &id() const { return home; }
    friend bool operator==(const SdkInstall &, const SdkInstall &) = default;

    // List order: newer versions first; equal version texts by their source's title.
    bool precedes(const SdkInstall &other) const;
};

// Where a scan looks.
struct SdkRoots
{
    QString home;
    QString root = QStringLiteral("/");
    QStringList brewPrefixes{QStringLiteral("/opt/homebrew"), QStringLiteral("/usr/local")};

    // The system folders under the system root, which tests replace.
    static SdkRoots forHome(const QString &home);
};

// What the login shell runs for one language.
struct SdkActive
{
    std::optional<QString> path;
    std::optional<QString> versionLine;

    friend bool operator==(const SdkActive &, const SdkActive &) = default;
};

// The rules that read and compare version texts.
namespace SdkVersion {
QList<qint64> parts(const QString &text);
bool isNewer(const QString &a, const QString &than);
QString javaMajor(const QString &text);
// Plain text order: Unicode scalars after canonical normalisation, no locale.
bool plainLess(const QString &a, const QString &b);
} // namespace SdkVersion
