#pragma once

#include <QString>

#include <array>
#include <optional>

// The configurable items of the Finder context menu, stored by their raw texts.
enum class ContextMenuItemKind { newItem, openWith, terminal, filesOpen, vscode, copyPath, cutPaste, hiddenFiles };

namespace ContextMenuItemKinds {

// Declaration order: the default menu order.
const std::array<ContextMenuItemKind, 8> &allCases();

QString toString(ContextMenuItemKind kind); // the raw text, also the kind's id
// Exact match, case included.
std::optional<ContextMenuItemKind> fromString(const QString &raw);

QString title(ContextMenuItemKind kind);
// The terminal item's title in the menus and on the page: the terminal's own name with the
// locative ending ("QTerminal'de Aç", "Foot'ta Aç").
QString terminalTitle(const QString &terminalName);
QString subtitle(ContextMenuItemKind kind);
QString symbol(ContextMenuItemKind kind);

} // namespace ContextMenuItemKinds
