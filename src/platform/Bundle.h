#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// A bundle as the program is laid out on disk: X.app/Contents/{MacOS/<exe>,Info.plist,Resources}.
class Bundle
{
public:
    // The bundle enclosing an executable, or nullopt when it does not sit in Contents/MacOS
    // of a folder with an Info.plist.
    static std::optional<Bundle> containing(const QString &executablePath);
    static std::optional<Bundle> atPath(const QString &bundlePath);

    // The running program's bundle (from /proc/self/exe); replaceable for tests.
    static const std::optional<Bundle> &main();
    static void setMain(std::optional<Bundle> bundle);

    QString path() const { return m_path; }
    QString contentsPath() const { return m_path + QStringLiteral("/Contents"); }
    QString resourcesPath() const { return contentsPath() + QStringLiteral("/Resources"); }
    QString identifier() const; // "" when the Info.plist has none
    QString shortVersion() const;
    QVariant infoValue(const QString &key) const { return m_info.value(key); }
    const QVariantMap &info() const { return m_info; }
    // Contents/MacOS/<CFBundleExecutable>; nullopt when the Info.plist names none (or a path).
    std::optional<QString> executablePath() const;
    // The program an install put outside the bundle to start it (Info.plist "TessaranLauncher",
    // a path relative to the bundle's folder), when it is there and executable; nullopt in the
    // build tree, which has none.
    std::optional<QString> launcher() const;

private:
    QString m_path;
    QVariantMap m_info;
};
