#pragma once

#include "app/Shortcut.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// macOS's own global shortcuts and the rule that explains what else uses a combination.
namespace ShortcutConflicts {

struct SystemShortcut
{
    Shortcut shortcut;
    QString name;
};

const QList<SystemShortcut> &systemShortcuts();
// The name of the macOS shortcut with that combination.
std::optional<QString> systemName(const Shortcut &shortcut);

// The labels of the other ids of `active` that hold the same combination, and "macOS: " with
// the system shortcut's name when it is one; sorted by Unicode scalar values.
QStringList conflicts(const QString &id, const Shortcut &shortcut, const QMap<QString, Shortcut> &active,
                      const QMap<QString, QString> &labels);

// Ascending by Unicode scalar values (not UTF-16 code units).
void sortByScalars(QStringList &texts);

} // namespace ShortcutConflicts
