#include "winkeys/WinLayoutGenerator.h"

#include "winkeys/WinScanMap.h"

#include <QSet>

namespace {

QString klcChar(char32_t scalar)
{
    return QString::fromUcs4(&scalar, 1);
}

MacKeyOut layerOutput(const WinKeyEntry &row, int state)
{
    const auto it = row.outputs.constFind(state);
    if (it == row.outputs.constEnd())
        return MacKeyOut::text(QString());
    return it->dead ? MacKeyOut::dead(it->text) : MacKeyOut::text(it->text);
}

QString stateText(const WinKeyEntry &row, int state)
{
    const auto it = row.outputs.constFind(state);
    return it == row.outputs.constEnd() ? QString() : it->text;
}

// Control layer: the table's Ctrl output unless it holds NUL, else the control character of a
// plain ASCII letter, else the plain text.
QString controlText(const WinKeyEntry &row)
{
    if (row.outputs.contains(2)) {
        const QString ctrl = stateText(row, 2);
        if (!ctrl.contains(QChar(0)))
            return ctrl;
    }
    const QString plain = stateText(row, 0);
    if (plain.size() == 1 && plain.at(0) >= QLatin1Char('a') && plain.at(0) <= QLatin1Char('z'))
        return QString(QChar(plain.at(0).unicode() - 96));
    return plain;
}

QString indentLine(int level, const QString &text)
{
    return QString(level, QLatin1Char(' ')) + text + QLatin1Char('\n');
}

struct KeylayoutWhen
{
    QString state;
    std::optional<QString> output;
    std::optional<QString> next;
};

} // namespace

namespace MacLayers {
std::optional<MacLayer> fromRawValue(int raw)
{
    if (raw < 0 || raw > 6)
        return std::nullopt;
    return MacLayer(raw);
}
} // namespace MacLayers

namespace WinLayoutGenerator {

const QMap<int, QString> &fixedKeys()
{
    static const QMap<int, QString> keys = [] {
        QMap<int, QString> k{
            {36, klcChar(0x0D)},       {48, klcChar(0x09)},       {51, klcChar(0x08)},
            {53, klcChar(0x1B)},       {117, klcChar(0x7F)},      {76, klcChar(0x03)},
            {123, klcChar(0x1C)},      {124, klcChar(0x1D)},      {125, klcChar(0x1F)},
            {126, klcChar(0x1E)},      {115, klcChar(0x01)},      {119, klcChar(0x04)},
            {116, klcChar(0x0B)},      {121, klcChar(0x0C)},      {114, klcChar(0x05)},
            {71, klcChar(0x1B)},       {67, QStringLiteral("*")}, {69, QStringLiteral("+")},
            {75, QStringLiteral("/")}, {78, QStringLiteral("-")}, {81, QStringLiteral("=")},
        };
        for (int code :
             {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90})
            k.insert(code, klcChar(0x10));
        const int digits[] = {82, 83, 84, 85, 86, 87, 88, 89, 91, 92};
        for (int d = 0; d < 10; ++d)
            k.insert(digits[d], QString::number(d));
        return k;
    }();
    return keys;
}

MacLayoutModel model(WinLayoutID layout, const WinLayoutBuildOptions &options)
{
    const WinLayoutSource source = WinLayouts::source(layout);
    MacLayoutModel m;
    m.name = WinLayouts::fileName(layout);
    m.id = WinLayouts::keyboardID(layout);
    m.deadKeys = source.deadKeys;
    m.altGr = options.altGr;
    for (MacLayer layer : MacLayers::allCases)
        m.layers[layer];

    for (const WinKeyEntry &row : source.keys) {
        const auto code = WinScanMap::macKeyCode(row.scancode, options.keyboard);
        if (!code)
            continue;
        const MacKeyOut plain = layerOutput(row, 0);
        const MacKeyOut shifted = layerOutput(row, 1);
        m.layers[MacLayer::base][*code] = plain;
        m.layers[MacLayer::shift][*code] = shifted;
        m.layers[MacLayer::caps][*code] = (row.cap & 1) ? shifted : plain;
        m.layers[MacLayer::option][*code] = layerOutput(row, 6);
        m.layers[MacLayer::shiftOption][*code] = layerOutput(row, 7);
        m.layers[MacLayer::command][*code] = MacKeyOut::text(stateText(row, 0));
        m.layers[MacLayer::control][*code] = MacKeyOut::text(controlText(row));
    }

    for (MacLayer layer : MacLayers::allCases)
        if (layer != MacLayer::control)
            m.layers[layer][49] = MacKeyOut::text(QStringLiteral(" "));

    const QMap<int, QString> &fixed = fixedKeys();
    for (auto it = fixed.constBegin(); it != fixed.constEnd(); ++it)
        for (MacLayer layer : MacLayers::allCases)
            m.layers[layer][it.key()] = MacKeyOut::text(it.value());
    return m;
}

QList<std::pair<int, QStringList>> modifierSelects(AltGrMode mode)
{
    const bool both = mode == AltGrMode::bothOptions;
    QList<std::pair<int, QStringList>> selects;
    selects.append({5, {QStringLiteral("command anyShift? caps? anyOption? anyControl?")}});
    selects.append({6, {QStringLiteral("anyControl anyShift? caps? anyOption?")}});
    selects.append(
        {4,
         {both ? QStringLiteral("anyShift anyOption caps?") : QStringLiteral("anyShift rightOption caps?")}});
    selects.append({3, {both ? QStringLiteral("anyOption caps?") : QStringLiteral("rightOption caps?")}});
    if (both)
        selects.append({1, {QStringLiteral("anyShift caps?")}});
    else
        selects.append({1, {QStringLiteral("anyShift caps?"), QStringLiteral("anyShift option caps?")}});
    selects.append({2, {QStringLiteral("caps")}});
    if (both)
        selects.append({0, {QString()}});
    else
        selects.append({0, {QString(), QStringLiteral("option caps?")}});
    return selects;
}

QString escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x20 || c == 0x7F || c == U'"' || c == U'&' || c == U'\'' || c == U'<' || c == U'>')
            out += QStringLiteral("&#x") + hexScalars(QString::fromUcs4(&c, 1)) + QLatin1Char(';');
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString hexScalars(const QString &text)
{
    QString out;
    for (const char32_t c : text.toUcs4())
        out += QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return out;
}

QString stateName(const QString &deadCharacter)
{
    return QStringLiteral("dead_") + hexScalars(deadCharacter);
}

QString actionID(const QString &text)
{
    return QStringLiteral("a_") + hexScalars(text);
}

QString keylayoutXML(const MacLayoutModel &model)
{
    QSet<QString> composable;
    for (const auto &table : model.deadKeys)
        for (auto it = table.constBegin(); it != table.constEnd(); ++it)
            composable.insert(it.key());

    QString xml;
    xml += indentLine(0, QStringLiteral("<?xml version=\"1.1\" encoding=\"UTF-8\"?>"));
    xml += indentLine(
        0, QStringLiteral(
               "<!DOCTYPE keyboard SYSTEM \"file://localhost/System/Library/DTDs/KeyboardLayout.dtd\">"));
    xml += indentLine(
        0, QStringLiteral("<!-- Tessaran (P-7718) tarafından Microsoft KLC tablosundan üretildi. AltGr: ") +
               AltGrModes::toString(model.altGr) + QStringLiteral(" -->"));
    xml += indentLine(0, QStringLiteral("<keyboard group=\"126\" id=\"%1\" name=\"%2\" maxout=\"1\">")
                             .arg(QString::number(model.id), escape(model.name)));
    xml += indentLine(2, QStringLiteral("<layouts>"));
    xml += indentLine(
        4, QStringLiteral("<layout first=\"0\" last=\"255\" mapSet=\"maps\" modifiers=\"mods\"/>"));
    xml += indentLine(2, QStringLiteral("</layouts>"));
    xml += indentLine(2, QStringLiteral("<modifierMap id=\"mods\" defaultIndex=\"0\">"));
    for (const auto &[index, keys] : modifierSelects(model.altGr)) {
        xml += indentLine(4, QStringLiteral("<keyMapSelect mapIndex=\"%1\">").arg(index));
        for (const QString &k : keys)
            xml += indentLine(6, QStringLiteral("<modifier keys=\"%1\"/>").arg(k));
        xml += indentLine(4, QStringLiteral("</keyMapSelect>"));
    }
    xml += indentLine(2, QStringLiteral("</modifierMap>"));

    QMap<QString, QList<KeylayoutWhen>> actions; // sorted by id
    xml += indentLine(2, QStringLiteral("<keyMapSet id=\"maps\">"));
    for (MacLayer layer : MacLayers::allCases) {
        xml += indentLine(4, QStringLiteral("<keyMap index=\"%1\">").arg(int(layer)));
        const QMap<int, MacKeyOut> keys = model.layers.value(layer);
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
            const MacKeyOut &out = it.value();
            const QString code = QString::number(it.key());
            if (out.isDead()) {
                const QString id = QStringLiteral("d_") + stateName(out.value);
                if (!actions.contains(id))
                    actions.insert(
                        id, {KeylayoutWhen{QStringLiteral("none"), std::nullopt, stateName(out.value)}});
                xml += indentLine(6, QStringLiteral("<key code=\"%1\" action=\"%2\"/>").arg(code, id));
            } else if (composable.contains(out.value)) {
                const QString id = actionID(out.value);
                if (!actions.contains(id)) {
                    QList<KeylayoutWhen> whens{
                        KeylayoutWhen{QStringLiteral("none"), out.value, std::nullopt}};
                    for (auto dead = model.deadKeys.constBegin(); dead != model.deadKeys.constEnd(); ++dead)
                        if (dead->contains(out.value))
                            whens.append({stateName(dead.key()), dead->value(out.value), std::nullopt});
                    actions.insert(id, whens);
                }
                xml += indentLine(6, QStringLiteral("<key code=\"%1\" action=\"%2\"/>").arg(code, id));
            } else {
                xml += indentLine(
                    6, QStringLiteral("<key code=\"%1\" output=\"%2\"/>").arg(code, escape(out.value)));
            }
        }
        xml += indentLine(4, QStringLiteral("</keyMap>"));
    }
    xml += indentLine(2, QStringLiteral("</keyMapSet>"));

    xml += indentLine(2, QStringLiteral("<actions>"));
    for (auto it = actions.constBegin(); it != actions.constEnd(); ++it) {
        xml += indentLine(4, QStringLiteral("<action id=\"%1\">").arg(it.key()));
        for (const KeylayoutWhen &when : it.value()) {
            QString line = QStringLiteral("<when state=\"%1\"").arg(when.state);
            if (when.output)
                line += QStringLiteral(" output=\"%1\"").arg(escape(*when.output));
            if (when.next)
                line += QStringLiteral(" next=\"%1\"").arg(*when.next);
            xml += indentLine(6, line + QStringLiteral("/>"));
        }
        xml += indentLine(4, QStringLiteral("</action>"));
    }
    xml += indentLine(2, QStringLiteral("</actions>"));

    xml += indentLine(2, QStringLiteral("<terminators>"));
    for (auto dead = model.deadKeys.constBegin(); dead != model.deadKeys.constEnd(); ++dead) {
        const QString output = dead->value(QStringLiteral(" "), dead.key());
        xml += indentLine(
            4,
            QStringLiteral("<when state=\"%1\" output=\"%2\"/>").arg(stateName(dead.key()), escape(output)));
    }
    xml += indentLine(2, QStringLiteral("</terminators>"));
    xml += indentLine(0, QStringLiteral("</keyboard>"));
    return xml;
}

QString keylayoutXML(WinLayoutID layout, const WinLayoutBuildOptions &options)
{
    return keylayoutXML(model(layout, options));
}

} // namespace WinLayoutGenerator
