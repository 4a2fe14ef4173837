#include "winkeys/ICNS.h"

namespace ICNS {

QByteArray bigEndian(quint32 length)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char((length >> 24) & 0xFF);
    bytes[1] = char((length >> 16) & 0xFF);
    bytes[2] = char((length >> 8) & 0xFF);
    bytes[3] = char(length & 0xFF);
    return bytes;
}

QByteArray make(const QList<std::pair<QString, QByteArray>> &entries)
{
    QByteArray body;
    for (const auto &[type, png] : entries) {
        body += type.toUtf8().left(4);
        body += bigEndian(quint32(png.size() + 8));
        body += png;
    }
    return QByteArrayLiteral("icns") + bigEndian(quint32(body.size() + 8)) + body;
}

QStringList types(const QByteArray &data)
{
    QStringList result;
    if (!data.startsWith("icns"))
        return result;
    qsizetype pos = 8;
    while (pos + 8 <= data.size()) {
        const auto *p = reinterpret_cast<const uchar *>(data.constData() + pos + 4);
        const quint32 length =
            (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
        if (length < 8)
            break;
        result.append(QString::fromUtf8(data.mid(pos, 4)));
        pos += length;
    }
    return result;
}

} // namespace ICNS
