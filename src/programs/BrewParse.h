#pragma once

#include "programs/BrewFormula.h"

#include <QByteArray>
#include <QList>
#include <QVariantMap>
#include <optional>

// Homebrew's listings turned into records; whatever has another shape is skipped.
namespace BrewParse {

struct Versions
{
    QString name;
    QStringList versions;
    bool operator==(const Versions &) const = default;
};

// One pair per line: the first blank-separated piece, then the rest.
QList<Versions> versions(const QString &text);
// The "casks" array of the installed-casks JSON (version 2).
QList<CaskInfo> casks(const QByteArray &json);
std::optional<CaskInfo> cask(const QVariantMap &object);
// The cask whose app matches the bundle file name (any case), else the guessed token when installed.
std::optional<QString> caskToken(const QString &appFileName, const QList<CaskInfo> &casks,
                                 const QStringList &tokens);

} // namespace BrewParse
