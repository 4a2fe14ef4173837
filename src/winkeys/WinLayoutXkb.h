#pragma once

#include "winkeys/WinLayoutBuildOptions.h"
#include "winkeys/WinLayoutID.h"

#include <QString>
#include <QStringList>
#include <optional>

// The Windows layouts as XKB: one symbols file with a variant per layout, and the layout's entry
// in rules/evdev.xml, both in libxkbcommon's user configuration ($XDG_CONFIG_HOME/xkb). Compiling
// needs only the symbols file (the system's rules map any layout name to a symbols file of that
// name); desktops and `xkbcli list` find the layout through evdev.xml.
namespace WinLayoutXkb {

inline const QString layoutName = QStringLiteral("tessaran");

QString defaultRoot();                    // $XDG_CONFIG_HOME/xkb
QString symbolsPath(const QString &root); // <root>/symbols/tessaran
QString rulesPath(const QString &root);   // <root>/rules/evdev.xml

// The variant's name in the symbols file and in evdev.xml: the layout's raw value.
QString variantName(WinLayoutID id);
// The whole symbols file, the same text for the same tables and options. The right Alt key is
// AltGr; with AltGrMode::bothOptions the left one too. (ISO and ANSI keyboards share XKB's key
// names: the keyboard kind changes nothing here.)
QString symbolsText(const WinLayoutBuildOptions &options = {.altGr = AltGrMode::rightOptionOnly});
QString symbolsBlock(WinLayoutID id, const WinLayoutBuildOptions &options = {.altGr = AltGrMode::rightOptionOnly});
// The keysym that types `character` (one character): XKB's name for it where there is one,
// else its Unicode form "Uxxxx"; a dead key's dead_ keysym; empty for a control character.
QString keysymName(const QString &character, bool dead);
// The layout has characters on AltGr; without any it keeps the right Alt key as Alt.
bool usesAltGr(WinLayoutID id);
// Our header and no xkb_symbols block but our variants.
bool isOwnSymbols(const QString &text);

// Edits of evdev.xml. The user's text stays byte for byte outside our <layout> element. A file
// nested deeper than this is refused: the list is a few levels deep, and the desktops' XML parser
// stops at 256 levels as well.
inline constexpr int rulesDepthLimit = 256;
struct RulesEdit
{
    std::optional<QString> text; // the new file text
    QString problem;             // why the file cannot be edited (not well-formed XML, …)
};
// The text with our layout and variants in it; `existing` nullopt when there is no file yet.
RulesEdit withLayouts(const std::optional<QString> &existing);
// The text without our variants (and without our layout when nothing else is left in it).
RulesEdit withoutLayouts(const QString &existing);
// Every variant of ours is listed with its current description.
bool listsLayouts(const QString &text);
// The file written when there was none, before our layout goes in.
QString emptyRules();

// The files under an XKB folder.
struct Failure
{
    int code = 0;   // errno, when the system refused
    QString path;   // the file concerned
    QString reason; // in Turkish, when not an errno
};
// `composeFiles` get the dead keys' block (WinLayoutCompose); none: the Compose files stay as they are.
// `composeLeftOut`: the dead keysyms the user's other layouts type, whose sequences the block leaves
// to the locale's table.
std::optional<Failure> install(const QString &root,
                               const WinLayoutBuildOptions &options = {.altGr = AltGrMode::rightOptionOnly},
                               const QStringList &composeFiles = {}, const QStringList &composeLeftOut = {});
// Moves our symbols file to the Trash when it holds only our variants, and takes our entry out of
// evdev.xml; that file goes too when nothing but the empty list we created is left. Our block
// leaves each of `composeFiles` that has one; a file that held nothing else goes.
std::optional<Failure> uninstall(const QString &root, const QStringList &composeFiles = {});
bool installed(const QString &root); // our symbols file is there
// It holds what we would write now, evdev.xml lists it and each Compose file has our block as it
// is now.
bool current(const QString &root, const WinLayoutBuildOptions &options = {.altGr = AltGrMode::rightOptionOnly},
             const QStringList &composeFiles = {}, const QStringList &composeLeftOut = {});

// Both at once, and why evdev.xml could not take our entry when it could not.
struct State
{
    bool installed = false;
    bool current = false;
    std::optional<Failure> rulesProblem; // evdev.xml's, or a Compose file's
};
State state(const QString &root, const WinLayoutBuildOptions &options = {.altGr = AltGrMode::rightOptionOnly},
            const QStringList &composeFiles = {}, const QStringList &composeLeftOut = {});
// evdev.xml is larger than what is read and parsed on the main thread.
bool rulesLarge(const QString &root);
inline constexpr qint64 rulesReadOnCaller = 256 * 1024;

} // namespace WinLayoutXkb
