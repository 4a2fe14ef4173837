#pragma once

#include <QString>

#include <functional>
#include <optional>

// Free names in a folder: the wanted name, else the same name with " (n)" before the extension.
namespace FileNaming {

struct Parts
{
    QString stem;
    std::optional<QString> ext; // without the dot; nullopt when the name has none

    bool operator==(const Parts &) const = default;
};

// "Rapor.docx" -> {"Rapor", "docx"}, "arşiv.tar.gz" -> {"arşiv.tar", "gz"}; names without an
// extension, ending in a dot, or with nothing before the dot (".bashrc") come back whole.
Parts split(const QString &fileName);

// The plain candidate, then base (2), base (3) … up to base (10000), each followed by ".ext" when
// there is one; the first one `exists` denies. After (10000) the search stops and that candidate
// is returned even if taken, so a caller must create it exclusively.
QString uniqueName(const QString &base, const std::optional<QString> &ext,
                   const std::function<bool(const QString &)> &exists);

// The numbered candidate (n >= 2) or the plain one (n <= 1).
QString candidate(const QString &base, const std::optional<QString> &ext, int n);

inline constexpr int maxCounter = 10000;

} // namespace FileNaming
