#include "platform/XkbRules.h"

#include "platform/SettingsFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <sys/stat.h>

std::optional<XkbRulesNames> XkbRulesNames::parse(const QByteArray &property)
{
    QList<QByteArray> parts = property.split('\0');
    if (parts.size() == 6 && parts.last().isEmpty())
        parts.removeLast();
    if (parts.size() != 5)
        return std::nullopt;
    XkbRulesNames names;
    names.rules = QString::fromLatin1(parts[0]);
    names.model = QString::fromLatin1(parts[1]);
    names.options = QString::fromLatin1(parts[4]);
    for (const QByteArray &layout : parts[2].split(','))
        names.layouts.append(QString::fromLatin1(layout).trimmed());
    if (names.layouts.size() == 1 && names.layouts.first().isEmpty())
        return std::nullopt;
    const QList<QByteArray> variants = parts[3].split(',');
    for (qsizetype i = 0; i < names.layouts.size(); ++i)
        names.variants.append(i < variants.size() ? QString::fromLatin1(variants[i]).trimmed() : QString());
    return names;
}

QByteArray XkbRulesNames::toProperty() const
{
    QStringList variantList = variants;
    while (variantList.size() < layouts.size())
        variantList.append(QString());
    // setxkbmap leaves the variants empty when no layout has one.
    const bool anyVariant =
        std::any_of(variantList.begin(), variantList.end(), [](const QString &v) { return !v.isEmpty(); });
    QByteArray out;
    for (const QString &part : {rules, model, layouts.join(QLatin1Char(',')),
                                anyVariant ? variantList.join(QLatin1Char(',')) : QString(), options}) {
        out += part.toLatin1();
        out += '\0';
    }
    return out;
}

QString XkbRulesNames::sourceID(int group) const
{
    if (group < 0 || group >= layouts.size())
        return QString();
    return sourceID(layouts[group], group < variants.size() ? variants[group] : QString());
}

int XkbRulesNames::groupOf(const QString &id) const
{
    for (int group = 0; group < groupCount(); ++group)
        if (sourceID(group) == id)
            return group;
    return -1;
}

XkbRulesNames XkbRulesNames::withGroup(const QString &id) const
{
    XkbRulesNames out = *this;
    const auto parts = splitSourceID(id);
    if (!parts)
        return out;
    while (out.variants.size() < out.layouts.size())
        out.variants.append(QString());
    out.layouts.append(parts->first);
    out.variants.append(parts->second);
    return out;
}

XkbRulesNames XkbRulesNames::withoutGroup(int group) const
{
    XkbRulesNames out = *this;
    if (group < 0 || group >= out.layouts.size())
        return out;
    out.layouts.removeAt(group);
    if (group < out.variants.size())
        out.variants.removeAt(group);
    return out;
}

QString XkbRulesNames::sourceID(const QString &layout, const QString &variant)
{
    return variant.isEmpty() ? layout : layout + QLatin1Char('(') + variant + QLatin1Char(')');
}

std::optional<std::pair<QString, QString>> XkbRulesNames::splitSourceID(const QString &id)
{
    static const QRegularExpression form(QStringLiteral("^([A-Za-z0-9_-]+)(?:\\(([A-Za-z0-9_-]+)\\))?$"));
    const QRegularExpressionMatch match = form.match(id);
    if (!match.hasMatch())
        return std::nullopt;
    return std::pair{match.captured(1), match.captured(2)};
}

namespace XkbRegistry {

namespace {

struct ConfigItem
{
    QString name;
    XkbLayoutInfo info;
};

// Reads a <configItem> the reader stands on; leaves the reader at its end.
ConfigItem readConfigItem(QXmlStreamReader &xml)
{
    ConfigItem item;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("name"))
            item.name = xml.readElementText().trimmed();
        else if (xml.name() == QLatin1String("description"))
            item.info.description = xml.readElementText().trimmed();
        else if (xml.name() == QLatin1String("shortDescription"))
            item.info.shortDescription = xml.readElementText().trimmed();
        else
            xml.skipCurrentElement();
    }
    return item;
}

// The layouts of a registry, or of its layout list alone; *whole tells whether the text was read
// to its end without a fault.
QHash<QString, XkbLayoutInfo> readLayouts(const QByteArray &data, bool *whole)
{
    QHash<QString, XkbLayoutInfo> table;
    QXmlStreamReader xml(data);
    QString layout;
    XkbLayoutInfo layoutInfo;
    bool inLayout = false;
    bool inVariant = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("layout")) {
                inLayout = true;
                layout.clear();
            } else if (xml.name() == QLatin1String("variant") && inLayout) {
                inVariant = true;
            } else if (xml.name() == QLatin1String("configItem") && inLayout) {
                const ConfigItem item = readConfigItem(xml);
                if (item.name.isEmpty())
                    continue;
                if (!inVariant) {
                    layout = item.name;
                    layoutInfo = item.info;
                    table.insert(layout, layoutInfo);
                } else if (!layout.isEmpty()) {
                    XkbLayoutInfo info = item.info;
                    if (info.shortDescription.isEmpty())
                        info.shortDescription = layoutInfo.shortDescription;
                    table.insert(XkbRulesNames::sourceID(layout, item.name), info);
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("variant"))
                inVariant = false;
            else if (xml.name() == QLatin1String("layout"))
                inLayout = false;
        }
    }
    *whole = !xml.hasError();
    return table;
}

// Whether the text before the layout list leaves it in UTF-8, as the list read alone would be.
bool utf8Prolog(const QByteArray &prolog)
{
    const qsizetype at = prolog.indexOf("encoding");
    if (at < 0)
        return true;
    qsizetype quote = at;
    while (quote < prolog.size() && prolog[quote] != '"' && prolog[quote] != '\'')
        ++quote;
    const qsizetype closing = quote < prolog.size() ? prolog.indexOf(prolog[quote], quote + 1) : -1;
    return closing > quote && prolog.mid(quote + 1, closing - quote - 1).toLower() == "utf-8";
}

} // namespace

QHash<QString, XkbLayoutInfo> parse(const QByteArray &data)
{
    // The keyboard models before the layout list and the options after it, a third of the
    // system's registry in many small elements, take half of its reading. The list is read alone
    // when it is the only place a layout is named, its text is UTF-8 and it stands whole on its
    // own; anything else (a comment naming it, a layout elsewhere, another encoding, a list that
    // does not close) is read from the top.
    constexpr QByteArrayView open("<layoutList>"), close("</layoutList>"), layout("<layout>");
    const qsizetype begin = data.indexOf(open);
    const qsizetype end = begin < 0 ? -1 : data.indexOf(close, begin);
    bool whole = false;
    if (end > begin && data.indexOf(layout) > begin && data.indexOf(layout, end) < 0 &&
        data.indexOf(open, begin + open.size()) < 0 && utf8Prolog(data.first(begin))) {
        QHash<QString, XkbLayoutInfo> table = readLayouts(
            QByteArray::fromRawData(data.constData() + begin, end + close.size() - begin), &whole);
        if (whole)
            return table;
    }
    return readLayouts(data, &whole);
}

QHash<QString, XkbLayoutInfo> read(const QString &path)
{
    const SettingsFile::ReadResult file =
        SettingsFile::readBounded(path, SettingsFile::Kind::layout, SettingsFile::Links::follow);
    if (file.state != SettingsFile::State::read)
        return {};
    return parse(file.bytes);
}

QString systemPath()
{
    return QStringLiteral("/usr/share/X11/xkb/rules/evdev.xml");
}

QString userPath(const QString &configHome)
{
    return configHome + QStringLiteral("/xkb/rules/evdev.xml");
}

QString shortLabel(const QString &sourceID, const QString &shortDescription)
{
    if (!shortDescription.isEmpty())
        return shortDescription.toUpper();
    const auto parts = XkbRulesNames::splitSourceID(sourceID);
    if (!parts)
        return QString();
    const QString &base = parts->second.isEmpty() ? parts->first : parts->second;
    return base.left(3).toUpper();
}

} // namespace XkbRegistry

const QHash<QString, XkbLayoutInfo> &XkbRegistryFile::table()
{
    struct stat st;
    const FileSystem::Stamp stamp =
        ::stat(QFile::encodeName(m_path).constData(), &st) == 0 ? FileSystem::Stamp::of(st) : FileSystem::Stamp{};
    if (m_stamp == stamp)
        return m_table;
    m_stamp = stamp;
    m_table = stamp.size < 0 ? QHash<QString, XkbLayoutInfo>() : XkbRegistry::read(m_path);
    if (stamp.size >= 0)
        ++m_reads;
    return m_table;
}
