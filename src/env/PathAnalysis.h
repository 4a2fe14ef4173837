#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One PATH entry with its marks.
struct PathItem
{
    QString entry;          // as written in its list
    bool exists = false;    // the normalised entry is a folder, or lies under a cryptex mount
    bool duplicate = false; // the normalised entry appeared earlier in the same list

    bool operator==(const PathItem &) const = default;
};

// The rules every PATH list of the module shares.
namespace PathAnalysis {

struct EffectiveEntry
{
    QString entry; // normalised
    bool fromUser = false;

    bool operator==(const EffectiveEntry &) const = default;
};

// Blanks and tabs removed from both ends (line breaks and other white space stay).
QString trimBlanksAndTabs(const QString &text);

// Splits at every line break of any kind.
QStringList splitLines(const QString &text);

// The folders of /etc/paths or a file of /etc/paths.d, in file order.
QStringList parsePathsFile(const QString &text);
// Trimmed, "~" and "~/" expanded against `home`, trailing "/" removed (the root stays "/").
QString normalize(const QString &entry, const QString &home);
bool isCryptex(const QString &path);
QList<PathItem> items(const QStringList &entries, const QString &home,
                      const std::function<bool(const QString &)> &exists);
// The user's folders, then the system's, each once: the order a shell searches them.
QList<EffectiveEntry> effective(const QStringList &user, const QStringList &system, const QString &home);

} // namespace PathAnalysis
