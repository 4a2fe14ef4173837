#pragma once

#include <QString>

#include <functional>
#include <optional>

// How names split into base and extension, how copies and taken names are renamed.
namespace ConflictNaming {

struct SplitName
{
    QString base;
    QString extension; // empty, or begins with "."

    bool operator==(const SplitName &) const = default;
};

using ExistsTest = std::function<bool(const QString &name)>;

// Candidates tried before giving up: a test that never says "free" must not hang the caller.
inline constexpr int maxCandidates = 10000;

SplitName split(const QString &name, bool isDirectory);
// UTF-16 units of the base: what the rename field preselects.
int baseNameLength(const QString &name, bool isDirectory);
// The wanted name when free, else the first free "stem (N)ext". nullopt when no free name was
// found among maxCandidates (callers report "Aynı adla bir öğe zaten var." and create nothing).
std::optional<QString> uniqueName(const QString &wanted, bool isDirectory, const ExistsTest &exists);
// "base - Kopya.ext", made unique.
std::optional<QString> copyName(const QString &name, bool isDirectory, const ExistsTest &exists);

// An existence test against a folder on disk (lstat: a dangling link takes its name).
ExistsTest existsIn(const QString &folder);

} // namespace ConflictNaming

namespace NameValidation {

// nullopt when the name may be given; else the message to show.
std::optional<QString> validate(const QString &name);

} // namespace NameValidation
