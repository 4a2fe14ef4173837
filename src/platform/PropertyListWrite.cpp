#include "platform/PropertyList.h"

#include "platform/PropertyListReader.h"

#include <QDateTime>
#include <plist/plist.h>

namespace {

// Apple's reference date, 2001-01-01 00:00:00 UTC, as Unix seconds.
constexpr qint64 kPlistEpochOffset = 978307200;

// XML 1.0 has no way to write control characters other than tab, line feed and carriage
// return; libplist would put them in raw and no reader accepts the file.
bool xmlCanCarry(const QString &text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D)
            return false;
    }
    return true;
}

// What writing has used so far, counted as the readers count: a value shared many times stops
// being written as soon as its text passes their bound, and whatever they read can be written.
struct WriteBudget
{
    qint64 values = 0;
    qint64 text = 0;
    bool spend(qint64 bytes)
    {
        text += bytes;
        return text <= PropertyListReader::maxOutputBytes;
    }
};

plist_t variantToPlistNode(const QVariant &value, int depth, WriteBudget *budget, bool *ok)
{
    if (depth > PropertyListReader::maxDepth || ++budget->values > PropertyListReader::maxValues ||
        !budget->spend(PropertyListReader::outputCost(depth, PropertyListReader::payloadBytes(value)))) {
        *ok = false;
        return nullptr;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QString: {
        const QString text = value.toString();
        if (!xmlCanCarry(text)) {
            *ok = false;
            return nullptr;
        }
        return plist_new_string(text.toUtf8().constData());
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch() - kPlistEpochOffset * 1000;
        qint64 sec = ms / 1000;
        qint64 rem = ms % 1000;
        if (rem < 0) {
            rem += 1000;
            sec -= 1;
        }
        return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(rem * 1000));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        for (const QVariant &item : value.toList()) {
            plist_t child = variantToPlistNode(item, depth + 1, budget, ok);
            if (!*ok) {
                if (child)
                    plist_free(child);
                break;
            }
            plist_array_append_item(array, child);
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!xmlCanCarry(it.key()) || !budget->spend(PropertyListReader::outputCost(
                                              depth + 1, PropertyListReader::utf8Bytes(it.key())))) {
                *ok = false;
                break;
            }
            plist_t child = variantToPlistNode(it.value(), depth + 1, budget, ok);
            if (!*ok) {
                if (child)
                    plist_free(child);
                break;
            }
            plist_dict_set_item(dict, it.key().toUtf8().constData(), child);
        }
        return dict;
    }
    default:
        *ok = false;
        return nullptr;
    }
}

} // namespace

namespace PropertyList {

std::optional<QByteArray> toXml(const QVariant &value)
{
    bool ok = true;
    WriteBudget budget;
    plist_t root = variantToPlistNode(value, 0, &budget, &ok);
    if (!root || !ok) {
        if (root)
            plist_free(root);
        return std::nullopt;
    }
    char *xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(root, &xml, &len);
    plist_free(root);
    if (!xml)
        return std::nullopt;
    QByteArray out(xml, static_cast<qsizetype>(len));
    plist_to_xml_free(xml);
    return out;
}

} // namespace PropertyList
