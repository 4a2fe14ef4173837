#pragma once

#include "app/ShortcutStore.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class AppState;
struct PageContext;
class QMenu;
class QWidget;

// The system colours a module is drawn in; each has a light and a dark variant but `red`, the
// quit-on-close module's own.
enum class ModuleTint
{
    green,
    blue,
    indigo,
    purple,
    teal,
    pink,
    cyan,
    mint,
    red,
    gray
};

// Everything the application knows of one module: its texts and colours, whether it starts on,
// its global shortcuts, its page, the calls that start and stop its services and its entry in
// the menu-bar menu. The shell keeps one list of them (shell/ModuleList.cpp) and walks it for
// the sidebar, the overview, the pages, the menu-bar menu and AppState::apply(). The hooks are
// filled there, where the services live; one left empty is not called.
struct ModuleDescriptor
{
    // One of ModuleIds.
    QString id;
    QString title;
    QString symbol;
    QString summary;
    // The page header's longer text; empty: the summary.
    QString description;
    ModuleTint tint = ModuleTint::gray;
    bool ready = true;
    // On until the user switches it off.
    bool defaultOn = false;
    // The one global shortcut the overview shows as key caps; empty for none.
    QString shortcutID;
    // The promises of a module that is not built yet.
    QStringList comingHighlights;

    // The module's page; the page frame wraps it. Empty: the coming-soon page for a module that
    // is not ready, the "not built yet" page otherwise. The context (shell/PageSwitch.h) carries
    // the state and the system facilities the shell hands the page.
    std::function<QWidget *(const PageContext &context)> page;

    struct Services
    {
        // Follows the switch. apply() calls these first, in the order of its list.
        std::function<void(bool on)> follow;
        // Global hot keys through the shortcut store: each of the module's shortcut ids (in
        // the order of ShortcutStore::defaults()) gets the next number from `firstHotKey`;
        // 0 registers none. Numbers identify the keys to the system, so they never change.
        quint32 firstHotKey = 0;
        std::function<void(AppState &state, const QString &shortcutID)> hotKeyPressed;
        // Hot keys the module registers itself, after the store's; refused ids go into `failed`.
        std::function<void(bool on, QSet<QString> &failed)> ownHotKeys;
        // Last, once every hot key is in place.
        std::function<void(bool on)> afterHotKeys;
        // Built-in shortcuts the module adds to the shortcut table.
        std::function<QList<ModuleShortcut>()> builtInShortcuts;
        // What "--snap-preview-demo" shows, two seconds after the start.
        std::function<void()> previewDemo;
    } services;

    // The module's item in the menu-bar menu while it is on: an action, or a submenu when
    // `submenu` is set. No title and no submenu: none.
    struct TrayEntry
    {
        QString title;
        std::function<void(AppState &state)> trigger;
        std::function<QMenu *(QWidget *parent)> submenu;
    } tray;

    QColor color(bool dark = false) const;
    QString detail() const { return description.isEmpty() ? summary : description; }
    QStringList highlights() const { return comingHighlights; }
    // Key caps of `shortcutID` as the user's shortcuts in `store` stand now; empty without one
    // or when the user removed it.
    QStringList shortcutCaps(const ShortcutStore &store) const;
};
