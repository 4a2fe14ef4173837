#include "platform/PropertyListReader.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

// Apple's reference date, 2001-01-01 00:00:00 UTC, as Unix seconds.
constexpr qint64 kReaderEpochOffset = 978307200;
// Dates further than this from the reference date (about 3 million years) are not dates.
constexpr double kReaderDateLimit = 1e14;

std::optional<QVariant> readerDate(double secondsSince2001)
{
    if (!std::isfinite(secondsSince2001) || std::fabs(secondsSince2001) > kReaderDateLimit)
        return std::nullopt;
    const qint64 ms = qint64(std::floor(secondsSince2001 * 1000.0)) + kReaderEpochOffset * 1000;
    return QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
}

class BinaryPlistReader
{
public:
    explicit BinaryPlistReader(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(quint64(bytes.size()))
    {
    }

    std::optional<QVariant> read()
    {
        if (m_size < 8 + 32)
            return std::nullopt;
        const quint64 trailer = m_size - 32;
        m_offsetSize = m_data[trailer + 6];
        m_refSize = m_data[trailer + 7];
        quint64 top = 0;
        if (!uintAt(trailer + 8, 8, &m_count) || !uintAt(trailer + 16, 8, &top) ||
            !uintAt(trailer + 24, 8, &m_table))
            return std::nullopt;
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || m_count == 0 ||
            top >= m_count || m_table < 8 || m_table > trailer ||
            m_count > (trailer - m_table) / m_offsetSize)
            return std::nullopt;
        QVariant result;
        qint64 weight = 0;
        if (!object(top, 0, &result, &weight))
            return std::nullopt;
        return result;
    }

private:
    struct Done
    {
        QVariant value;
        qint64 weight = 0;
        bool inProgress = true;
    };

    bool uintAt(quint64 at, quint64 width, quint64 *out) const
    {
        if (width == 0 || width > 8 || at > m_size || width > m_size - at)
            return false;
        quint64 v = 0;
        for (quint64 i = 0; i < width; ++i)
            v = (v << 8) | m_data[at + i];
        *out = v;
        return true;
    }

    // The length after a marker whose low nibble is 0xF: an integer object follows.
    bool length(quint64 *at, uint nibble, quint64 *out) const
    {
        if (nibble != 0xF) {
            *out = nibble;
            return true;
        }
        if (*at >= m_size)
            return false;
        const uchar marker = m_data[*at];
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
            return false;
        const quint64 width = quint64(1) << (marker & 0x0F);
        if (!uintAt(*at + 1, width, out))
            return false;
        *at += 1 + width;
        return true;
    }

    bool fits(quint64 at, quint64 count, quint64 unit) const
    {
        return at <= m_size && count <= (m_size - at) / unit;
    }

    bool object(quint64 index, int depth, QVariant *out, qint64 *weight)
    {
        if (index >= m_count || depth > PropertyListReader::maxDepth)
            return false;
        if (const auto it = m_done.find(index); it != m_done.end()) {
            if (it->second.inProgress)
                return false; // a container that holds itself
            *out = it->second.value;
            *weight = it->second.weight;
            return true;
        }
        quint64 offset = 0;
        if (!uintAt(m_table + index * m_offsetSize, m_offsetSize, &offset) || offset < 8 || offset >= m_table)
            return false;
        if (m_done.size() >= size_t(PropertyListReader::maxValues))
            return false;
        m_done.emplace(index, Done{});
        QVariant value;
        qint64 total = 1;
        if (!decode(offset, depth, &value, &total))
            return false;
        Done &entry = m_done[index];
        entry.value = value;
        entry.weight = total;
        entry.inProgress = false;
        *out = std::move(value);
        *weight = total;
        return true;
    }

    bool decode(quint64 at, int depth, QVariant *out, qint64 *total)
    {
        const uchar marker = m_data[at];
        const uint high = marker >> 4;
        const uint low = marker & 0x0F;
        ++at;
        switch (high) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09) {
                *out = QVariant(marker == 0x09);
                return true;
            }
            if (marker == 0x00 || marker == 0x0F) {
                *out = QVariant();
                return true;
            }
            return false;
        case 0x1: {
            if (low > 4)
                return false;
            const quint64 width = quint64(1) << low;
            quint64 v = 0;
            // A 16-byte integer carries its value in the low half.
            if (!uintAt(width == 16 ? at + 8 : at, std::min<quint64>(width, 8), &v))
                return false;
            *out = QVariant(qlonglong(v));
            return true;
        }
        case 0x2: {
            quint64 bits = 0;
            if (low == 2 && uintAt(at, 4, &bits)) {
                float f = 0;
                const quint32 b32 = quint32(bits);
                std::memcpy(&f, &b32, sizeof f);
                *out = QVariant(double(f));
                return true;
            }
            if (low == 3 && uintAt(at, 8, &bits)) {
                double d = 0;
                std::memcpy(&d, &bits, sizeof d);
                *out = QVariant(d);
                return true;
            }
            return false;
        }
        case 0x3: {
            quint64 bits = 0;
            if (marker != 0x33 || !uintAt(at, 8, &bits))
                return false;
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            const auto date = readerDate(d);
            if (!date)
                return false;
            *out = *date;
            return true;
        }
        case 0x4:
        case 0x5:
        case 0x6:
        case 0x7: {
            quint64 count = 0;
            const quint64 unit = high == 0x6 ? 2 : 1;
            if (!length(&at, low, &count) || !fits(at, count, unit))
                return false;
            const char *start = reinterpret_cast<const char *>(m_data + at);
            if (high == 0x4) {
                *out = QVariant(QByteArray(start, qsizetype(count)));
            } else if (high == 0x5) {
                *out = QVariant(QString::fromLatin1(start, qsizetype(count)));
            } else if (high == 0x7) {
                QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
                const QString text = utf8.decode(QByteArrayView(start, qsizetype(count)));
                if (utf8.hasError())
                    return false;
                *out = QVariant(text);
            } else {
                QString text(qsizetype(count), Qt::Uninitialized);
                for (quint64 i = 0; i < count; ++i)
                    text[qsizetype(i)] = QChar(char16_t((m_data[at + 2 * i] << 8) | m_data[at + 2 * i + 1]));
                *out = QVariant(text);
            }
            return true;
        }
        case 0x8: {
            quint64 v = 0;
            if (!uintAt(at, low + 1, &v))
                return false;
            *out = QVariant(); // keyed-archive references mean nothing outside an archive
            return true;
        }
        case 0xA:
        case 0xC:
        case 0xD: {
            quint64 count = 0;
            const quint64 refs = high == 0xD ? 2 : 1;
            if (!length(&at, low, &count) || !fits(at, count, m_refSize * refs))
                return false;
            if (high == 0xD) {
                QVariantMap map;
                for (quint64 i = 0; i < count; ++i) {
                    quint64 keyRef = 0, valueRef = 0;
                    QVariant key, value;
                    qint64 keyWeight = 0, valueWeight = 0;
                    if (!uintAt(at + i * m_refSize, m_refSize, &keyRef) ||
                        !uintAt(at + (count + i) * m_refSize, m_refSize, &valueRef) ||
                        !object(keyRef, depth + 1, &key, &keyWeight) || key.typeId() != QMetaType::QString ||
                        !object(valueRef, depth + 1, &value, &valueWeight) || !add(total, valueWeight))
                        return false;
                    map.insert(key.toString(), value);
                }
                *out = QVariant(map);
            } else {
                QVariantList list;
                list.reserve(qsizetype(std::min<quint64>(count, 4096)));
                for (quint64 i = 0; i < count; ++i) {
                    quint64 ref = 0;
                    QVariant value;
                    qint64 valueWeight = 0;
                    if (!uintAt(at + i * m_refSize, m_refSize, &ref) ||
                        !object(ref, depth + 1, &value, &valueWeight) || !add(total, valueWeight))
                        return false;
                    list.append(value);
                }
                *out = QVariant(list);
            }
            return true;
        }
        default:
            return false;
        }
    }

    static bool add(qint64 *total, qint64 weight)
    {
        *total += weight;
        return *total <= PropertyListReader::maxValues;
    }

    const uchar *m_data;
    quint64 m_size;
    quint64 m_offsetSize = 0;
    quint64 m_refSize = 0;
    quint64 m_count = 0;
    quint64 m_table = 0;
    std::unordered_map<quint64, Done> m_done;
};

class XmlPlistReader
{
public:
    explicit XmlPlistReader(const QByteArray &bytes) : m_xml(bytes) {}

    std::optional<QVariant> read()
    {
        if (!m_xml.readNextStartElement())
            return std::nullopt;
        QVariant result;
        if (m_xml.name() == QLatin1String("plist")) {
            if (!m_xml.readNextStartElement() || !value(0, &result))
                return std::nullopt;
            if (m_xml.readNextStartElement())
                return std::nullopt; // a second value
        } else if (!value(0, &result)) {
            return std::nullopt;
        }
        while (!m_xml.atEnd())
            m_xml.readNext();
        if (m_xml.hasError())
            return std::nullopt;
        return result;
    }

private:
    bool text(QString *out)
    {
        *out = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        return !m_xml.hasError();
    }

    bool value(int depth, QVariant *out)
    {
        if (depth > PropertyListReader::maxDepth || ++m_values > PropertyListReader::maxValues)
            return false;
        const QStringView name = m_xml.name();
        QString content;
        if (name == QLatin1String("dict")) {
            QVariantMap map;
            while (m_xml.readNextStartElement()) {
                QString key;
                QVariant item;
                if (m_xml.name() != QLatin1String("key") || !text(&key) || !m_xml.readNextStartElement() ||
                    !value(depth + 1, &item))
                    return false;
                map.insert(key, item);
            }
            *out = QVariant(map);
            return !m_xml.hasError();
        }
        if (name == QLatin1String("array")) {
            QVariantList list;
            while (m_xml.readNextStartElement()) {
                QVariant item;
                if (!value(depth + 1, &item))
                    return false;
                list.append(item);
            }
            *out = QVariant(list);
            return !m_xml.hasError();
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const bool truth = name == QLatin1String("true");
            if (!text(&content))
                return false;
            *out = QVariant(truth);
            return true;
        }
        if (name == QLatin1String("string")) {
            if (!text(&content))
                return false;
            *out = QVariant(content);
            return true;
        }
        if (!text(&content))
            return false;
        content = content.trimmed();
        bool ok = false;
        if (name == QLatin1String("integer")) {
            qlonglong v = content.toLongLong(&ok);
            if (!ok)
                v = qlonglong(content.toULongLong(&ok));
            *out = QVariant(v);
            return ok;
        }
        if (name == QLatin1String("real")) {
            const double v = content.toDouble(&ok);
            *out = QVariant(v);
            return ok;
        }
        if (name == QLatin1String("data")) {
            *out = QVariant(QByteArray::fromBase64(content.toLatin1()));
            return true;
        }
        if (name == QLatin1String("date")) {
            QDateTime date = QDateTime::fromString(content, Qt::ISODate);
            if (!date.isValid())
                return false;
            *out = QVariant(date.toUTC());
            return true;
        }
        return false;
    }

    QXmlStreamReader m_xml;
    qint64 m_values = 0;
};

} // namespace

namespace PropertyListReader {

std::optional<QVariant> readBinary(const QByteArray &bytes)
{
    if (!bytes.startsWith("bplist00"))
        return std::nullopt;
    return BinaryPlistReader(bytes).read();
}

std::optional<QVariant> readXml(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    return XmlPlistReader(bytes).read();
}

} // namespace PropertyListReader
