#pragma once

#include <QString>

class QLabel;

// Texts that mark a command the way Markdown does, between backticks ("Terminal'de `brew …`"):
// shown with the command in a fixed-width font and without the marks.
namespace InlineCode {

// The text as rich text: everything escaped, each span between a pair of backticks in <code>,
// line feeds as line breaks. A backtick without its pair stays as written.
QString html(const QString &text);

// Puts the text on the label: as rich text when it marks code, else as plain text.
void setText(QLabel *label, const QString &text);

} // namespace InlineCode
