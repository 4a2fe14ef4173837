#pragma once

#include "app/Shortcut.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// The rule that explains what else uses a combination: the program's own other shortcuts, and the
// holder this desktop has for it (its window manager, whose own files bind the key).
namespace ShortcutConflicts {

// The labels of the other ids of `active` that hold the same combination, and `desktopHolder`
// when there is one; sorted by Unicode scalar values.
QStringList conflicts(const QString &id, const Shortcut &shortcut, const QMap<QString, Shortcut> &active,
                      const QMap<QString, QString> &labels, const std::optional<QString> &desktopHolder);

// Ascending by Unicode scalar values (not UTF-16 code units).
void sortByScalars(QStringList &texts);

} // namespace ShortcutConflicts
