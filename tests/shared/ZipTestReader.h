#pragma once

// An archive reader for the tests, written apart from the writer: it walks the end record, the
// central directory and the local headers, and checks every CRC with a bitwise CRC-32 (no table).
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace ZipTestReader {

struct Entry
{
    QString name;
    QByteArray data;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t crc = 0;
    QByteArray localFields;   // bytes 4..30 of the local header
    QByteArray centralFields; // bytes 6..32 of the central header
};

inline std::uint32_t bitwiseCrc(const QByteArray &bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= static_cast<std::uint8_t>(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::uint32_t le(const QByteArray &b, qsizetype at, int size)
{
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b.at(at + i));
    return v;
}

// The entries in central-directory order, or an error text.
inline std::optional<QList<Entry>> read(const QByteArray &zip, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (zip.size() < 22 || !zip.right(22).startsWith(QByteArray("PK\x05\x06", 4)))
        return fail(QStringLiteral("no end record at the end"));
    const qsizetype end = zip.size() - 22;
    const std::uint32_t count = le(zip, end + 10, 2);
    if (le(zip, end + 8, 2) != count || le(zip, end + 20, 2) != 0)
        return fail(QStringLiteral("bad end record"));
    const std::uint32_t cdSize = le(zip, end + 12, 4);
    const std::uint32_t cdOffset = le(zip, end + 16, 4);
    if (qsizetype(cdOffset) + qsizetype(cdSize) != end)
        return fail(QStringLiteral("central directory does not end at the end record"));
    QList<Entry> entries;
    qsizetype at = cdOffset;
    qsizetype expectedLocal = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (zip.mid(at, 4) != QByteArray("PK\x01\x02", 4))
            return fail(QStringLiteral("bad central header %1").arg(i));
        Entry e;
        e.centralFields = zip.mid(at + 6, 26);
        e.flags = le(zip, at + 8, 2);
        e.method = le(zip, at + 10, 2);
        e.dosTime = le(zip, at + 12, 2);
        e.dosDate = le(zip, at + 14, 2);
        e.crc = le(zip, at + 16, 4);
        const std::uint32_t csize = le(zip, at + 20, 4);
        const std::uint32_t usize = le(zip, at + 24, 4);
        const std::uint32_t nameLen = le(zip, at + 28, 2);
        const std::uint32_t extra = le(zip, at + 30, 2);
        const std::uint32_t comment = le(zip, at + 32, 2);
        const std::uint32_t local = le(zip, at + 42, 4);
        e.name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        at += 46 + nameLen + extra + comment;
        if (local != expectedLocal)
            return fail(QStringLiteral("gap or overlap before %1").arg(e.name));
        if (zip.mid(local, 4) != QByteArray("PK\x03\x04", 4))
            return fail(QStringLiteral("bad local header of %1").arg(e.name));
        e.localFields = zip.mid(local + 4, 26);
        const std::uint32_t localName = le(zip, local + 26, 2);
        const std::uint32_t localExtra = le(zip, local + 28, 2);
        if (e.method != 0 || csize != usize)
            return fail(QStringLiteral("%1 is not stored").arg(e.name));
        e.data = zip.mid(local + 30 + localName + localExtra, csize);
        if (bitwiseCrc(e.data) != e.crc)
            return fail(QStringLiteral("CRC mismatch in %1").arg(e.name));
        expectedLocal = local + 30 + localName + localExtra + csize;
        entries.append(e);
    }
    if (expectedLocal != cdOffset)
        return fail(QStringLiteral("data between the last entry and the central directory"));
    return entries;
}

} // namespace ZipTestReader
