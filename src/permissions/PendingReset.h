#pragma once

#include <QString>
#include <QStringList>

// A reset the user chose and has not yet confirmed: the command line, the question of the
// confirmation and the words that name what is reset in the outcome message.
struct PendingReset
{
    QStringList argv;
    QString title;
    QString label;

    // Two pending resets with the same command line are the same item.
    QString id() const { return argv.join(QLatin1Char(' ')); }

    static PendingReset forPermission(const QStringList &argv, const QString &displayName,
                                      const QString &serviceTitle);
    static PendingReset forAll(const QStringList &argv, const QString &displayName);

    // The confirmation's message, ending in the command that will run.
    QString confirmationMessage() const;

    bool operator==(const PendingReset &) const = default;
};
