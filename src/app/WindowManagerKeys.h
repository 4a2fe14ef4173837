#pragma once

#include "app/Shortcut.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

struct X11WindowManager;

// X11 does not say who holds a refused key, but a window manager's own key bindings are readable
// from its configuration: when it binds the very key, it is the one holding it.
namespace WindowManagerKeys {

// Where a window manager's files are looked for.
struct Sources
{
    QString windowManager;   // _NET_WM_NAME of the running one
    QString openboxConfig;   // the file openbox says it loaded (_OB_CONFIG_FILE); empty when unsaid
    QString configHome;      // $XDG_CONFIG_HOME, else ~/.config
    QStringList configDirs;  // $XDG_CONFIG_DIRS, else /etc/xdg
    QString home;            // IceWM's and fluxbox's folders are in it
    QString icewmOwnFolder;  // $ICEWM_PRIVCFG
};

// A window manager's file through the bounded reader; nullopt when missing, no regular file or
// unreadable.
std::optional<QByteArray> readConfig(const QString &path);

// This session's configuration folders, as the window managers search them.
QString configHome();
QStringList configDirs();
// The given window manager and this session's configuration folders.
Sources sourcesOf(const X11WindowManager &wm);
// The running window manager and this session's configuration folders; nullopt without one.
std::optional<Sources> running();

// The rc.xml openbox loads: the one it published, else the first of its own search (the user's
// folder, then each system folder); empty when none exists.
QString openboxConfigFile(const Sources &sources);

// IceWM's file of that name ("preferences", "keys") from the folder it reads it from: its private
// folder, else the system's; empty when none has it.
QString icewmFile(const Sources &sources, const QString &name);
// The keys file fluxbox loads: init's session.keyFile, else ~/.fluxbox/keys, else the one it
// ships; empty when none exists.
QString fluxboxKeysFile(const Sources &sources);

// The window manager's name as the user knows it ("Openbox", "IceWM", "Fluxbox") when its configuration binds
// `shortcut` as a key of its own; nullopt when it does not, or its files cannot be read.
std::optional<QString> holder(const Shortcut &shortcut, const Sources &sources);
std::optional<QString> holder(const Shortcut &shortcut);

// Openbox's key as rc.xml writes it ("A-Tab", "W-S-Left") as our shortcut; nullopt for a key or
// modifier we have no counterpart of.
std::optional<Shortcut> openboxKey(const QString &key);
// Whether a top-level <keybind> of rc.xml grabs `shortcut` (of a chain, only the first key is
// grabbed).
bool openboxBinds(const QByteArray &rcXml, const Shortcut &shortcut);

// IceWM's key as its files write it ("Alt+Ctrl+Left", "Ctrl+Esc") as our shortcut.
std::optional<Shortcut> icewmKey(const QString &key);
// Whether IceWM grabs `shortcut` on the root: a KeySys* option of its preferences (its built-in
// ones where the file does not set them; the switching keys only with QuickSwitch on) or a `key`
// line of its keys file.
bool icewmBinds(const QByteArray &preferences, const QByteArray &keys, const Shortcut &shortcut);
// Whether a line of fluxbox's keys file in its default key mode binds `shortcut` (of a chain,
// only the first key is grabbed).
bool fluxboxBinds(const QByteArray &keys, const Shortcut &shortcut);

} // namespace WindowManagerKeys
