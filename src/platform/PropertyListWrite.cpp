#include "platform/PropertyList.h"

#include "platform/PropertyListReader.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

// The XML form written by hand, in the layout the settings files have always had (tabs, base64
// lines that shorten with depth): on Qt Core alone, so the executable's command-line runs can save preferences
// without loading a property-list library.
namespace {

// Apple's reference date, 2001-01-01 00:00:00 UTC, as Unix seconds.
constexpr qint64 kPlistEpochOffset = 978307200;

// XML 1.0 has no way to write control characters other than tab, line feed and carriage
// return; no reader accepts a file that holds one.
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

void indent(QByteArray &out, int depth)
{
    out.append(depth, '\t');
}

void appendEscaped(QByteArray &out, const QString &text)
{
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
}

void element(QByteArray &out, int depth, const char *tag, const QByteArray &text)
{
    indent(out, depth);
    out += '<';
    out += tag;
    out += '>';
    out += text;
    out += "</";
    out += tag;
    out += ">\n";
}

QByteArray realText(double value)
{
    if (value == 0)
        return QByteArrayLiteral("0.0");
    if (std::isnan(value))
        return QByteArrayLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QByteArrayLiteral("+infinity") : QByteArrayLiteral("-infinity");
    // As printf's "%.17g" in the C locale, whatever locale the process runs in.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr;
    return QByteArray(text, end - text);
}

QByteArray dateText(const QDateTime &date)
{
    // Seconds since the reference date as a 32-bit count and the microseconds beside them, then
    // cut toward zero: what the files have always held.
    const qint64 ms = date.toMSecsSinceEpoch() - kPlistEpochOffset * 1000;
    qint64 sec = ms / 1000;
    qint64 rem = ms % 1000;
    if (rem < 0) {
        rem += 1000;
        sec -= 1;
    }
    const double since = double(static_cast<qint32>(sec)) + double(rem * 1000) / 1000000.0;
    const std::time_t when = std::time_t(since) + kPlistEpochOffset;
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[64];
    const size_t size = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return QByteArray(text, qsizetype(size));
}

bool writeNode(QByteArray &out, const QVariant &value, int depth, WriteBudget *budget)
{
    if (depth > PropertyListReader::maxDepth || ++budget->values > PropertyListReader::maxValues ||
        !budget->spend(PropertyListReader::outputCost(depth, PropertyListReader::payloadBytes(value))))
        return false;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        indent(out, depth);
        out += value.toBool() ? "<true/>\n" : "<false/>\n";
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        element(out, depth, "integer", QByteArray::number(value.toLongLong()));
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        element(out, depth, "real", realText(value.toDouble()));
        return true;
    case QMetaType::QString: {
        const QString text = value.toString();
        if (!xmlCanCarry(text))
            return false;
        indent(out, depth);
        out += "<string>";
        appendEscaped(out, text);
        out += "</string>\n";
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray base64 = value.toByteArray().toBase64();
        indent(out, depth);
        out += "<data>\n";
        // Lines get shorter as they go deeper, down to a floor: 76 columns with tabs of eight.
        const int tabs = std::min(depth, 8);
        const qsizetype line = 76 - 8 * tabs;
        for (qsizetype at = 0; at < base64.size(); at += line) {
            indent(out, tabs);
            out += base64.mid(at, line);
            out += '\n';
        }
        indent(out, depth);
        out += "</data>\n";
        return true;
    }
    case QMetaType::QDateTime:
        element(out, depth, "date", dateText(value.toDateTime()));
        return true;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList items = value.toList();
        indent(out, depth);
        if (items.isEmpty()) {
            out += "<array/>\n";
            return true;
        }
        out += "<array>\n";
        for (const QVariant &item : items)
            if (!writeNode(out, item, depth + 1, budget))
                return false;
        indent(out, depth);
        out += "</array>\n";
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        indent(out, depth);
        if (map.isEmpty()) {
            out += "<dict/>\n";
            return true;
        }
        out += "<dict>\n";
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!xmlCanCarry(it.key()) || !budget->spend(PropertyListReader::outputCost(
                                              depth + 1, PropertyListReader::utf8Bytes(it.key()))))
                return false;
            indent(out, depth + 1);
            out += "<key>";
            appendEscaped(out, it.key());
            out += "</key>\n";
            if (!writeNode(out, it.value(), depth + 1, budget))
                return false;
        }
        indent(out, depth);
        out += "</dict>\n";
        return true;
    }
    default:
        return false;
    }
}

} // namespace

namespace PropertyList {

std::optional<QByteArray> toXml(const QVariant &value)
{
    QByteArray out = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n");
    WriteBudget budget;
    if (!writeNode(out, value, 0, &budget))
        return std::nullopt;
    out += "</plist>\n";
    return out;
}

} // namespace PropertyList
