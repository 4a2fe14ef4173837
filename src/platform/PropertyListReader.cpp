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
        Cost cost;
        if (!object(top, 0, &result, &cost))
            return std::nullopt;
        return result;
    }

private:
    // An object's share of the expanded document, kept per object so that a shared one is
    // counted at each use without being expanded: its values, its items (values and keys) and
    // the text they make, less the indentation of where it is used.
    struct Cost
    {
        qint64 values = 0;
        qint64 items = 0;
        qint64 text = 0;
        qint64 depths = 0; // sum of the items' depths below the object's own
        qint64 at(int depth) const { return text + 2 * (depths + qint64(depth) * items); }
    };

    struct Done
    {
        QVariant value;
        Cost cost;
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

    bool object(quint64 index, int depth, QVariant *out, Cost *cost)
    {
        if (index >= m_count || depth > PropertyListReader::maxDepth)
            return false;
        if (const auto it = m_done.find(index); it != m_done.end()) {
            if (it->second.inProgress)
                return false; // a container that holds itself
            *out = it->second.value;
            *cost = it->second.cost;
            return true;
        }
        quint64 offset = 0;
        if (!uintAt(m_table + index * m_offsetSize, m_offsetSize, &offset) || offset < 8 || offset >= m_table)
            return false;
        if (m_done.size() >= size_t(PropertyListReader::maxValues))
            return false;
        m_done.emplace(index, Done{});
        QVariant value;
        Cost total{1, 1, PropertyListReader::outputCost(0, 0), 0};
        if (!decode(offset, depth, &value, &total))
            return false;
        total.text += PropertyListReader::payloadBytes(value);
        if (!affordable(total, depth))
            return false;
        Done &entry = m_done[index];
        entry.value = value;
        entry.cost = total;
        entry.inProgress = false;
        *out = std::move(value);
        *cost = total;
        return true;
    }

    bool decode(quint64 at, int depth, QVariant *out, Cost *total)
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
                    Cost keyCost, valueCost;
                    if (!uintAt(at + i * m_refSize, m_refSize, &keyRef) ||
                        !uintAt(at + (count + i) * m_refSize, m_refSize, &valueRef) ||
                        !object(keyRef, depth + 1, &key, &keyCost) || key.typeId() != QMetaType::QString ||
                        !add(total, keyCost, false, depth) ||
                        !object(valueRef, depth + 1, &value, &valueCost) ||
                        !add(total, valueCost, true, depth))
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
                    Cost valueCost;
                    if (!uintAt(at + i * m_refSize, m_refSize, &ref) ||
                        !object(ref, depth + 1, &value, &valueCost) || !add(total, valueCost, true, depth))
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

    // A child one level below a container at `depth`; a key is written but is no value.
    static bool add(Cost *total, const Cost &child, bool isValue, int depth)
    {
        if (isValue)
            total->values += child.values;
        total->items += child.items;
        total->text += child.text;
        total->depths += child.depths + child.items;
        return affordable(*total, depth);
    }

    // Every term stays far below overflow: each is checked against its cap as it grows, and a
    // child's terms were checked before it is added.
    static bool affordable(const Cost &cost, int depth)
    {
        return cost.values <= PropertyListReader::maxValues &&
               cost.at(depth) <= PropertyListReader::maxOutputBytes;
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

    // Counts toward the text the document makes once written out.
    bool spend(qint64 bytes)
    {
        m_output += bytes;
        return m_output <= PropertyListReader::maxOutputBytes;
    }

    bool value(int depth, QVariant *out)
    {
        return element(depth, out) && spend(PropertyListReader::payloadBytes(*out));
    }

    bool element(int depth, QVariant *out)
    {
        if (depth > PropertyListReader::maxDepth || ++m_values > PropertyListReader::maxValues ||
            !spend(PropertyListReader::outputCost(depth, 0)))
            return false;
        const QStringView name = m_xml.name();
        QString content;
        if (name == QLatin1String("dict")) {
            QVariantMap map;
            while (m_xml.readNextStartElement()) {
                QString key;
                QVariant item;
                if (m_xml.name() != QLatin1String("key") || !text(&key) ||
                    !spend(PropertyListReader::outputCost(depth + 1, PropertyListReader::utf8Bytes(key))) ||
                    !m_xml.readNextStartElement() || !value(depth + 1, &item))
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
    qint64 m_output = 0;
};

class TextPlistReader
{
public:
    explicit TextPlistReader(const QByteArray &bytes) : m_text(QString::fromUtf8(bytes))
    {
        if (m_text.startsWith(QChar(0xFEFF)))
            m_at = 1;
    }

    std::optional<QVariant> read()
    {
        QVariant result;
        if (!value(0, &result))
            return std::nullopt;
        if (!skipBlank() || m_at != m_text.size())
            return std::nullopt; // something after the value
        return result;
    }

private:
    static bool isBare(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
               u == u'$' || u == u'/' || u == u':' || u == u'.' || u == u'-';
    }

    static int hexDigit(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    }

    bool atEnd() const { return m_at >= m_text.size(); }
    QChar peek(qsizetype ahead = 0) const
    {
        return m_at + ahead < m_text.size() ? m_text.at(m_at + ahead) : QChar();
    }

    // Blanks and comments; false on a comment that is never closed.
    bool skipBlank()
    {
        while (!atEnd()) {
            const QChar c = peek();
            if (c.isSpace()) {
                ++m_at;
            } else if (c == u'/' && peek(1) == u'/') {
                while (!atEnd() && peek() != u'\n' && peek() != u'\r')
                    ++m_at;
            } else if (c == u'/' && peek(1) == u'*') {
                const qsizetype end = m_text.indexOf(QStringLiteral("*/"), m_at + 2);
                if (end < 0)
                    return false;
                m_at = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    // Skips blanks, then takes `c` when it is next.
    bool take(QChar c)
    {
        if (!skipBlank() || peek() != c || atEnd())
            return false;
        ++m_at;
        return true;
    }

    // Counts toward the text the document makes once written out.
    bool spend(qint64 bytes)
    {
        m_output += bytes;
        return m_output <= PropertyListReader::maxOutputBytes;
    }

    bool value(int depth, QVariant *out)
    {
        if (depth > PropertyListReader::maxDepth || ++m_values > PropertyListReader::maxValues ||
            !spend(PropertyListReader::outputCost(depth, 0)))
            return false;
        if (!skipBlank() || atEnd())
            return false;
        const QChar c = peek();
        if (c == u'{')
            return dictionary(depth, out);
        if (c == u'(')
            return array(depth, out);
        if (c == u'<')
            return data(out) && spend(PropertyListReader::payloadBytes(*out));
        QString text;
        if (!string(&text))
            return false;
        *out = QVariant(text);
        return spend(PropertyListReader::utf8Bytes(text));
    }

    bool dictionary(int depth, QVariant *out)
    {
        ++m_at;
        QVariantMap map;
        while (true) {
            if (take(u'}')) {
                *out = QVariant(map);
                return true;
            }
            if (!skipBlank())
                return false;
            QString key;
            QVariant item;
            if (!string(&key) ||
                !spend(PropertyListReader::outputCost(depth + 1, PropertyListReader::utf8Bytes(key))) ||
                !take(u'=') || !value(depth + 1, &item) || !take(u';'))
                return false;
            map.insert(key, item);
        }
    }

    bool array(int depth, QVariant *out)
    {
        ++m_at;
        QVariantList list;
        while (true) {
            if (take(u')')) {
                *out = QVariant(list);
                return true;
            }
            QVariant item;
            if (!value(depth + 1, &item))
                return false;
            list.append(item);
            if (!take(u',') && !(skipBlank() && peek() == u')'))
                return false;
        }
    }

    bool data(QVariant *out)
    {
        ++m_at;
        QByteArray bytes;
        int high = -1;
        while (true) {
            if (!skipBlank() || atEnd())
                return false;
            const QChar c = peek();
            ++m_at;
            if (c == u'>')
                break;
            const int digit = hexDigit(c);
            if (digit < 0)
                return false;
            if (high < 0) {
                high = digit;
            } else {
                bytes.append(char((high << 4) | digit));
                high = -1;
            }
        }
        if (high >= 0)
            return false; // an odd number of digits
        *out = QVariant(bytes);
        return true;
    }

    bool string(QString *out)
    {
        if (atEnd())
            return false;
        const QChar quote = peek();
        if (quote != u'"' && quote != u'\'') {
            const qsizetype start = m_at;
            while (!atEnd() && isBare(peek()))
                ++m_at;
            if (m_at == start)
                return false;
            *out = m_text.mid(start, m_at - start);
            return true;
        }
        ++m_at;
        QString text;
        while (true) {
            if (atEnd())
                return false; // never closed
            const QChar c = peek();
            ++m_at;
            if (c == quote)
                break;
            if (c != u'\\') {
                text.append(c);
                continue;
            }
            if (atEnd())
                return false;
            const QChar e = peek();
            ++m_at;
            switch (e.unicode()) {
            case u'a': text.append(QChar(7)); break;
            case u'b': text.append(QChar(8)); break;
            case u'f': text.append(QChar(12)); break;
            case u'n': text.append(QChar(10)); break;
            case u'r': text.append(QChar(13)); break;
            case u't': text.append(QChar(9)); break;
            case u'v': text.append(QChar(11)); break;
            case u'U': {
                char16_t code = 0;
                for (int i = 0; i < 4 && hexDigit(peek()) >= 0 && !atEnd(); ++i, ++m_at)
                    code = char16_t((code << 4) | hexDigit(peek()));
                text.append(QChar(code));
                break;
            }
            default:
                if (e >= u'0' && e <= u'7') {
                    int code = e.unicode() - u'0';
                    for (int i = 0; i < 2 && !atEnd() && peek() >= u'0' && peek() <= u'7'; ++i, ++m_at)
                        code = code * 8 + (peek().unicode() - u'0');
                    text.append(QChar(char16_t(code)));
                } else {
                    text.append(e); // \\, \", \' and any other character stand for themselves
                }
            }
        }
        *out = text;
        return true;
    }

    QString m_text;
    qsizetype m_at = 0;
    qint64 m_values = 0;
    qint64 m_output = 0;
};

} // namespace

namespace PropertyListReader {

qint64 utf8Bytes(QStringView text)
{
    qint64 bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A surrogate pair is four bytes, two for each half.
        bytes += u < 0x80 ? 1 : (u < 0x800 || c.isSurrogate()) ? 2 : 3;
    }
    return bytes;
}

qint64 payloadBytes(const QVariant &scalar)
{
    switch (scalar.typeId()) {
    case QMetaType::QString:
        return utf8Bytes(scalar.toString());
    case QMetaType::QByteArray:
        return (scalar.toByteArray().size() + 2) / 3 * 4;
    default:
        return 0;
    }
}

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

std::optional<QVariant> readText(const QByteArray &bytes)
{
    return TextPlistReader(bytes).read();
}

} // namespace PropertyListReader
