#pragma once

#include <QByteArray>
#include <QStringView>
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
inline constexpr qint64 maxValues = qint64(1) << 16;
// The XML text a document makes once written out, shared objects counted at each use: a few
// values can still ask for gigabytes (one long string used a thousand times, or indentation
// hundreds of levels deep). Room for any file the settings reader takes.
inline constexpr qint64 maxOutputBytes = qint64(32) << 20;

// What one item (a value or a dictionary key) at `depth` adds to that text: its tags and line
// end, its indentation and its payload. The readers and PropertyList::toXml count alike, so
// whatever was read can be written back.
inline constexpr qint64 outputCost(int depth, qint64 payload)
{
    return 32 + 2 * qint64(depth) + payload;
}
// The payload of a scalar as written: text in UTF-8, data in base64; other scalars fit in the
// share of the tags.
qint64 payloadBytes(const QVariant &scalar);
qint64 utf8Bytes(QStringView text);

// "bplist00"; nullopt for anything malformed, cyclic or over a cap.
std::optional<QVariant> readBinary(const QByteArray &bytes);
// The XML form (with or without the <plist> element around the value).
std::optional<QVariant> readXml(const QByteArray &bytes);
// The old text form, UTF-8: { key = value; }, ( a, b ), "quoted" or bare strings, <hex data>,
// comments. Every scalar is a string (data stays QByteArray): the form has no other types.
std::optional<QVariant> readText(const QByteArray &bytes);

} // namespace PropertyListReader
