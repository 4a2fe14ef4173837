#pragma once

#include <QString>

#include <optional>

enum class TransferKind
{
    copy,
    move
};

namespace TransferKinds {
QString rawValue(TransferKind kind);
std::optional<TransferKind> fromRawValue(const QString &text);
} // namespace TransferKinds

namespace TransferDecision {
// A plain drag moves within a volume and copies across; ⌘ forces a move, ⌥ a copy.
bool shouldMove(bool sameVolume, bool option, bool command);
// Lexical: the path is the ancestor or lies below it.
bool isSameOrInside(const QString &path, const QString &ancestor);
} // namespace TransferDecision
