#include "shared/ZipWriter.h"

#include <array>

namespace {

constexpr std::uint16_t zipVersion = 20;
constexpr std::uint16_t zipUtf8Flag = 0x0800;
constexpr std::uint16_t zipDosTime = 0;      // 00:00:00
constexpr std::uint16_t zipDosDate = 0x5C21; // 2026-01-01
constexpr std::uint64_t zipLimit32 = 0xFFFFFFFFull;
constexpr std::uint64_t zipLimit16 = 0xFFFFull;

const std::array<std::uint32_t, 256> &zipCrcTable()
{
    // A function-local static: built once, thread-safe by the language.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

namespace ZipWriter {

void appendUInt16(std::uint16_t value, QByteArray &to)
{
    to.append(static_cast<char>(value & 0xFF));
    to.append(static_cast<char>((value >> 8) & 0xFF));
}

void appendUInt32(std::uint32_t value, QByteArray &to)
{
    appendUInt16(static_cast<std::uint16_t>(value & 0xFFFF), to);
    appendUInt16(static_cast<std::uint16_t>(value >> 16), to);
}

std::uint32_t crc32(const QByteArray &bytes)
{
    const auto &table = zipCrcTable();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes)
        crc = table[(crc ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::optional<QByteArray> archive(const QList<Entry> &entries)
{
    if (static_cast<std::uint64_t>(entries.size()) > zipLimit16)
        return std::nullopt;
    QByteArray out;
    QByteArray central;
    for (const Entry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        const std::uint64_t offset = static_cast<std::uint64_t>(out.size());
        const std::uint64_t size = static_cast<std::uint64_t>(entry.data.size());
        if (static_cast<std::uint64_t>(name.size()) > zipLimit16 || size >= zipLimit32 || offset >= zipLimit32)
            return std::nullopt;
        const std::uint32_t crc = crc32(entry.data);

        // The fields from "version needed" to "name length" are shared by both headers.
        QByteArray common;
        appendUInt16(zipVersion, common);
        appendUInt16(zipUtf8Flag, common);
        appendUInt16(0, common); // stored
        appendUInt16(zipDosTime, common);
        appendUInt16(zipDosDate, common);
        appendUInt32(crc, common);
        appendUInt32(static_cast<std::uint32_t>(size), common);
        appendUInt32(static_cast<std::uint32_t>(size), common);
        appendUInt16(static_cast<std::uint16_t>(name.size()), common);
        appendUInt16(0, common); // extra field length

        out.append("PK\x03\x04", 4);
        out.append(common);
        out.append(name);
        out.append(entry.data);

        central.append("PK\x01\x02", 4);
        appendUInt16(zipVersion, central); // made by: MS-DOS attributes
        central.append(common);
        appendUInt16(0, central); // comment length
        appendUInt16(0, central); // disk number start
        appendUInt16(0, central); // internal attributes
        appendUInt32(0, central); // external attributes
        appendUInt32(static_cast<std::uint32_t>(offset), central);
        central.append(name);
    }
    const std::uint64_t centralOffset = static_cast<std::uint64_t>(out.size());
    const std::uint64_t centralSize = static_cast<std::uint64_t>(central.size());
    if (centralOffset >= zipLimit32 || centralSize >= zipLimit32)
        return std::nullopt;
    out.append(central);
    out.append("PK\x05\x06", 4);
    appendUInt16(0, out); // this disk
    appendUInt16(0, out); // disk of the central directory
    appendUInt16(static_cast<std::uint16_t>(entries.size()), out);
    appendUInt16(static_cast<std::uint16_t>(entries.size()), out);
    appendUInt32(static_cast<std::uint32_t>(centralSize), out);
    appendUInt32(static_cast<std::uint32_t>(centralOffset), out);
    appendUInt16(0, out); // comment length
    return out;
}

} // namespace ZipWriter
