#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// Writes stored (uncompressed) ZIP archives in memory. Every entry carries the same fixed
// timestamp, so the same input gives the same bytes anywhere.
namespace ZipWriter {

struct Entry
{
    QString name; // path inside the archive, "/" between folders
    QByteArray data;
};

// The archive, or nullopt when the input does not fit the classic (non-ZIP64) format: more than
// 65,535 entries, a name over 65,535 bytes, or sizes and offsets reaching 2^32.
std::optional<QByteArray> archive(const QList<Entry> &entries);

// CRC-32 (ISO 3309 / ITU-T V.42, reflected 0xEDB88320), as the format prescribes.
std::uint32_t crc32(const QByteArray &bytes);

void appendUInt16(std::uint16_t value, QByteArray &to);
void appendUInt32(std::uint32_t value, QByteArray &to);

} // namespace ZipWriter
