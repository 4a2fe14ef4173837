#pragma once

#include <QByteArray>
#include <QVariant>
#include <optional>

// Readers of the property-list encodings, written for input from anywhere: bounds checked at
// every step, no assertion a crafted file can reach, nesting capped and the expanded size of a
// document (shared objects counted at each use) capped, so a small file cannot ask for unbounded
// time, stack or memory. PropertyList::parse picks the reader.
namespace PropertyListReader {

inline constexpr int maxDepth = 512;
// Far above any settings file or Info.plist; low enough that writing a hostile file's value back
// out stays a fraction of a second.
inline constexpr qint64 maxValues = qint64(1) << 18;

// "bplist00"; nullopt for anything malformed, cyclic or over a cap.
std::optional<QVariant> readBinary(const QByteArray &bytes);
// The XML form (with or without the <plist> element around the value).
std::optional<QVariant> readXml(const QByteArray &bytes);
// The old text form, UTF-8: { key = value; }, ( a, b ), "quoted" or bare strings, <hex data>,
// comments. Every scalar is a string (data stays QByteArray): the form has no other types.
std::optional<QVariant> readText(const QByteArray &bytes);

} // namespace PropertyListReader
