#pragma once

#include <QString>
#include <optional>

// Our lines in a file of the user's (a shell profile, a Compose file): a block between a begin
// line and an end line. Only whole lines count as markers (blanks, tabs and a CR at the line's
// end aside). A block is well formed when the text holds exactly one begin line and one end line,
// in that order; anything else is broken and is not edited, since cutting at a lone or misplaced
// marker would drop the user's own lines.
//
// What we add besides the block is only a separator, and taking the block out takes that too and
// nothing else: the blank line before it (where the file asks for one), and the line break we gave
// a last line that had none, which the begin line then records with `afterBreak`. That break stays
// once the user has written a line below the block: it ends their line now.
struct MarkedBlock
{
    QString begin;
    QString end;
    bool blankLine = false; // a blank line between the user's text and the block

    enum class State
    {
        none,
        wellFormed,
        broken,
    };
    State state(const QString &text) const;

    // The block itself: `body` is its lines, each ended by a line feed.
    QString block(const QString &body) const;
    // `body` in place of the block's lines where one is there (its markers as they are written),
    // else the block at the end. Nullopt when broken.
    std::optional<QString> with(const QString &text, const QString &body) const;
    // The text without the block and the separator we wrote; nullopt when broken.
    std::optional<QString> without(const QString &text) const;
    // The block's lines between the markers; nullopt unless well formed.
    std::optional<QString> body(const QString &text) const;

    // Appended to the begin line when we gave the last line its line break.
    static inline const QString afterBreak = QStringLiteral(" ↵");
};
