#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// An installed Homebrew cask.
struct CaskInfo
{
    QString token;
    QString name; // first human-readable name, else the token
    std::optional<QString> installed;
    QStringList apps; // bundle file names, in artifact order

    bool operator==(const CaskInfo &) const = default;
};

// An installed Homebrew formula.
struct BrewFormula
{
    QString name;
    QStringList versions;
    bool leaf = false; // nothing installed requires it

    const QString &id() const { return name; }
    bool operator==(const BrewFormula &) const = default;
};
