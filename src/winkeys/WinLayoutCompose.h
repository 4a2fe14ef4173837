#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The layouts' dead keys as Compose sequences. XKB only names a dead key (dead_acute); what it
// types next is up to the Compose table of the program's input method, whose defaults differ from
// the layouts' own tables (¨ then Space gives ", ¨ then t gives ẗ). So our sequences go into the
// user's Compose file, in a marked block, after the locale's table that the file includes.
namespace WinLayoutCompose {

struct Sequence
{
    QString dead;   // the dead key's keysym, "dead_acute"
    QString next;   // the keysym typed after it, "a"
    QString result; // what the two type: the table's character, else the accent and the character
    friend bool operator==(const Sequence &, const Sequence &) = default;
};
// Every dead key of the three layouts followed by each character the layouts type: the table's
// result where it has one, else the accent's own character and then the character, as the layouts
// do on their own system. Sorted by dead key, then by the following character.
//
// Compose keys on keysyms, so a sequence of ours applies to every layout of the user that types
// the same dead keysym (US International's dead_acute then Space types ' by the locale's table,
// ours ´). `leftOut` names the dead keysyms another enabled layout of the user types: all of their
// sequences are left to the locale's table, so that layout types what it typed before.
QList<Sequence> sequences(const QStringList &leftOut = {});
// The dead keysyms of our layouts, and the accent each one types alone ("dead_acute" -> "´").
QStringList deadKeys();
QString accent(const QString &deadKeysym);
// Of a layout's keys as InputSources::keyOutputs gives them, the dead keysyms that are ours too.
QStringList sharedDeadKeys(const QHash<int, std::array<QString, 4>> &outputs);

inline const QString beginLine =
    QStringLiteral("# >>> Tessaran: Windows klavye düzenlerinin ölü tuşları (Tessaran yazar ve kaldırır)");
// The begin line when the file's last line had no line break and the block brought one.
inline const QString beginLineAfterBreak = beginLine + QStringLiteral(" ↵"); // MarkedBlock::afterBreak
inline const QString endLine = QStringLiteral("# <<< Tessaran");
// The first line of a file we create: the locale's table, which our block then amends.
inline const QString includeLocale = QStringLiteral("include \"%L\"");

// Our block, begin and end lines included, each line ended by a line feed.
QString block(const QStringList &leftOut = {});
struct Edit
{
    std::optional<QString> text; // the new text; nullopt with `remove`: the file goes
    bool remove = false;
    QString problem; // why the text cannot be edited; the file stays as it is
};
// The text with our block: a block there is replaced in place, else it goes at the end; every
// other byte stays. Two blocks, or a lone marker, are not edited. No file yet: the locale's include line, then the block.
Edit withBlock(const std::optional<QString> &existing, const QStringList &leftOut = {});
// The text without our block and the line break we gave the user's last line, while it is still
// the last. A file left as we created it goes.
Edit withoutBlock(const QString &existing);
// libxkbcommon's Compose parser takes the text's own lines (its includes aside).
bool parses(const QString &text);
// The text holds our block as block() writes it now.
bool hasCurrentBlock(const QString &text, const QStringList &leftOut = {});

// The Compose files the desktop's programs read, each of which gets our block: libX11's input
// method reads $XCOMPOSEFILE, else ~/.XCompose; libxkbcommon (Qt, Wayland) $XCOMPOSEFILE, else
// $XDG_CONFIG_HOME/XCompose, else ~/.XCompose; GTK its own $XDG_CONFIG_HOME/gtk-3.0/Compose (and
// gtk-4.0), else ~/.XCompose. Each reader's first file, whether it is there yet or not; no path
// twice.
QStringList targets(const QString &home, const QString &configHome, const QString &composeFileVariable);
// The same for this login (HOME, XDG_CONFIG_HOME and XCOMPOSEFILE).
QStringList targets();
// Every file a reader may take, there or not, for taking our block out of them all.
QStringList candidates(const QString &home, const QString &configHome, const QString &composeFileVariable);
QStringList candidates();

} // namespace WinLayoutCompose
