#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class ShortcutStore;

// One module of the suite. The ids are the system's vocabulary: switches, pages and shortcut
// ids are keyed by them.
struct Module
{
    QString id;
    QString title;
    QString symbol;
    QString summary;
    bool ready = true;

    // The 14 modules in sidebar order.
    static const QList<Module> &all();
    // The record with exactly this id ("overview" has none).
    static std::optional<Module> find(const QString &id);

    // The tint; the system colours have a light and a dark variant.
    QColor color(bool dark = false) const;
    QString detail() const;
    // Key caps of the module's one global shortcut ("taskmgr", "files", "alttab"), as the
    // user's shortcuts stand now; empty for every other module or a removed shortcut.
    QStringList shortcutCaps() const;
    QStringList shortcutCaps(const ShortcutStore &store) const;
    // The promises of a module that is not built yet.
    QStringList highlights() const;

    friend bool operator==(const Module &, const Module &) = default;
};
