#include "shared/OOXML.h"

#include "shared/ZipWriter.h"

#include <QHash>

#include <functional>
#include <utility>

namespace {

const QString ooxmlContentTypesNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
const QString ooxmlPackageRelsNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString ooxmlOfficeRelsNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString ooxmlWordNs = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString ooxmlSheetNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString ooxmlPresentationNs = QStringLiteral("http://schemas.openxmlformats.org/presentationml/2006/main");
const QString ooxmlDrawingNs = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");

// A tiny element tree: enough to write the parts on one line in the fixed attribute order.
struct XmlNode
{
    QString name;
    QList<std::pair<QString, QString>> attributes;
    QList<XmlNode> children;

    XmlNode(QString n, QList<std::pair<QString, QString>> attrs = {}, QList<XmlNode> kids = {})
        : name(std::move(n)), attributes(std::move(attrs)), children(std::move(kids))
    {
    }

    void write(QString &out) const
    {
        out += QLatin1Char('<') + name;
        for (const auto &[key, value] : attributes)
            out += QLatin1Char(' ') + key + QLatin1String("=\"") + value + QLatin1Char('"');
        if (children.isEmpty()) {
            out += QLatin1String("/>");
            return;
        }
        out += QLatin1Char('>');
        for (const XmlNode &child : children)
            child.write(out);
        out += QLatin1String("</") + name + QLatin1Char('>');
    }

    QByteArray element() const
    {
        QString out;
        write(out);
        return out.toUtf8();
    }

    QByteArray part() const
    {
        return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") + element();
    }
};

using XmlAttrs = QList<std::pair<QString, QString>>;

QString ooxmlS(const char *text)
{
    return QString::fromUtf8(text);
}

XmlAttrs presentationNamespaces()
{
    return {{ooxmlS("xmlns:a"), ooxmlDrawingNs}, {ooxmlS("xmlns:r"), ooxmlOfficeRelsNs},
            {ooxmlS("xmlns:p"), ooxmlPresentationNs}};
}

XmlAttrs withPresentationNamespaces(const XmlAttrs &more)
{
    XmlAttrs attrs = presentationNamespaces();
    attrs += more;
    return attrs;
}

XmlNode emptyShapeTree()
{
    const auto zeroXY = [](const char *name) {
        return XmlNode(ooxmlS(name), {{ooxmlS("x"), ooxmlS("0")}, {ooxmlS("y"), ooxmlS("0")}});
    };
    const auto zeroExt = [](const char *name) {
        return XmlNode(ooxmlS(name), {{ooxmlS("cx"), ooxmlS("0")}, {ooxmlS("cy"), ooxmlS("0")}});
    };
    return XmlNode(ooxmlS("p:spTree"), {},
                   {XmlNode(ooxmlS("p:nvGrpSpPr"), {},
                            {XmlNode(ooxmlS("p:cNvPr"), {{ooxmlS("id"), ooxmlS("1")}, {ooxmlS("name"), QString()}}),
                             XmlNode(ooxmlS("p:cNvGrpSpPr")), XmlNode(ooxmlS("p:nvPr"))}),
                    XmlNode(ooxmlS("p:grpSpPr"), {},
                            {XmlNode(ooxmlS("a:xfrm"), {},
                                     {zeroXY("a:off"), zeroExt("a:ext"), zeroXY("a:chOff"), zeroExt("a:chExt")})})});
}

XmlNode masterClrMapOverride()
{
    return XmlNode(ooxmlS("p:clrMapOvr"), {}, {XmlNode(ooxmlS("a:masterClrMapping"))});
}

QByteArray ooxmlPackage(const QList<ZipWriter::Entry> &entries)
{
    // The parts are a few kilobytes: always within the format's bounds.
    return ZipWriter::archive(entries).value_or(QByteArray());
}

QByteArray themePart()
{
    QList<XmlNode> colors;
    colors << XmlNode(ooxmlS("a:dk1"), {},
                      {XmlNode(ooxmlS("a:sysClr"), {{ooxmlS("val"), ooxmlS("windowText")}, {ooxmlS("lastClr"), ooxmlS("000000")}})})
           << XmlNode(ooxmlS("a:lt1"), {},
                      {XmlNode(ooxmlS("a:sysClr"), {{ooxmlS("val"), ooxmlS("window")}, {ooxmlS("lastClr"), ooxmlS("FFFFFF")}})});
    const std::pair<const char *, const char *> scheme[] = {
        {"dk2", "44546A"},     {"lt2", "E7E6E6"},     {"accent1", "4472C4"}, {"accent2", "ED7D31"},
        {"accent3", "A5A5A5"}, {"accent4", "FFC000"}, {"accent5", "5B9BD5"}, {"accent6", "70AD47"},
        {"hlink", "0563C1"},   {"folHlink", "954F72"},
    };
    for (const auto &[name, hex] : scheme)
        colors << XmlNode(QLatin1String("a:") + ooxmlS(name), {},
                          {XmlNode(ooxmlS("a:srgbClr"), {{ooxmlS("val"), ooxmlS(hex)}})});

    const auto font = [](const char *name, const char *latin) {
        return XmlNode(ooxmlS(name), {},
                       {XmlNode(ooxmlS("a:latin"), {{ooxmlS("typeface"), ooxmlS(latin)}}),
                        XmlNode(ooxmlS("a:ea"), {{ooxmlS("typeface"), QString()}}),
                        XmlNode(ooxmlS("a:cs"), {{ooxmlS("typeface"), QString()}})});
    };
    const auto phFill = [] {
        return XmlNode(ooxmlS("a:solidFill"), {}, {XmlNode(ooxmlS("a:schemeClr"), {{ooxmlS("val"), ooxmlS("phClr")}})});
    };
    const auto three = [](const std::function<XmlNode()> &make) { return QList<XmlNode>{make(), make(), make()}; };

    const XmlNode theme(
        ooxmlS("a:theme"), {{ooxmlS("xmlns:a"), ooxmlDrawingNs}, {ooxmlS("name"), ooxmlS("Office")}},
        {XmlNode(ooxmlS("a:themeElements"), {},
                 {XmlNode(ooxmlS("a:clrScheme"), {{ooxmlS("name"), ooxmlS("Office")}}, colors),
                  XmlNode(ooxmlS("a:fontScheme"), {{ooxmlS("name"), ooxmlS("Office")}},
                          {font("a:majorFont", "Calibri Light"), font("a:minorFont", "Calibri")}),
                  XmlNode(ooxmlS("a:fmtScheme"), {{ooxmlS("name"), ooxmlS("Office")}},
                          {XmlNode(ooxmlS("a:fillStyleLst"), {}, three(phFill)),
                           XmlNode(ooxmlS("a:lnStyleLst"), {}, three([&] {
                                       return XmlNode(ooxmlS("a:ln"), {{ooxmlS("w"), ooxmlS("6350")}}, {phFill()});
                                   })),
                           XmlNode(ooxmlS("a:effectStyleLst"), {}, three([] {
                                       return XmlNode(ooxmlS("a:effectStyle"), {}, {XmlNode(ooxmlS("a:effectLst"))});
                                   })),
                           XmlNode(ooxmlS("a:bgFillStyleLst"), {}, three(phFill))})}),
         XmlNode(ooxmlS("a:objectDefaults")), XmlNode(ooxmlS("a:extraClrSchemeLst"))});
    return theme.part();
}

} // namespace

namespace OOXML {

QByteArray contentTypes(const QList<Override> &overrides)
{
    QList<XmlNode> children;
    children << XmlNode(ooxmlS("Default"), {{ooxmlS("Extension"), ooxmlS("rels")},
                                            {ooxmlS("ContentType"), ooxmlS("application/vnd.openxmlformats-package.relationships+xml")}})
             << XmlNode(ooxmlS("Default"), {{ooxmlS("Extension"), ooxmlS("xml")}, {ooxmlS("ContentType"), ooxmlS("application/xml")}});
    for (const Override &o : overrides)
        children << XmlNode(ooxmlS("Override"), {{ooxmlS("PartName"), o.partName}, {ooxmlS("ContentType"), o.contentType}});
    return XmlNode(ooxmlS("Types"), {{ooxmlS("xmlns"), ooxmlContentTypesNs}}, children).part();
}

QByteArray relationships(const QList<Relationship> &rels)
{
    QList<XmlNode> children;
    for (const Relationship &r : rels)
        children << XmlNode(ooxmlS("Relationship"), {{ooxmlS("Id"), r.id},
                                                     {ooxmlS("Type"), ooxmlOfficeRelsNs + QLatin1Char('/') + r.type},
                                                     {ooxmlS("Target"), r.target}});
    return XmlNode(ooxmlS("Relationships"), {{ooxmlS("xmlns"), ooxmlPackageRelsNs}}, children).part();
}

QByteArray colorElement(const QString &name, const QString &hex)
{
    return XmlNode(QLatin1String("a:") + name, {}, {XmlNode(ooxmlS("a:srgbClr"), {{ooxmlS("val"), hex}})}).element();
}

QByteArray docx()
{
    const XmlNode document(
        ooxmlS("w:document"), {{ooxmlS("xmlns:w"), ooxmlWordNs}},
        {XmlNode(ooxmlS("w:body"), {},
                 {XmlNode(ooxmlS("w:p")),
                  XmlNode(ooxmlS("w:sectPr"), {},
                          {XmlNode(ooxmlS("w:pgSz"), {{ooxmlS("w:w"), ooxmlS("11906")}, {ooxmlS("w:h"), ooxmlS("16838")}}),
                           XmlNode(ooxmlS("w:pgMar"), {{ooxmlS("w:top"), ooxmlS("1417")},
                                                       {ooxmlS("w:right"), ooxmlS("1417")},
                                                       {ooxmlS("w:bottom"), ooxmlS("1417")},
                                                       {ooxmlS("w:left"), ooxmlS("1417")},
                                                       {ooxmlS("w:header"), ooxmlS("708")},
                                                       {ooxmlS("w:footer"), ooxmlS("708")},
                                                       {ooxmlS("w:gutter"), ooxmlS("0")}})})})});
    return ooxmlPackage({
        {ooxmlS("[Content_Types].xml"),
         contentTypes({{ooxmlS("/word/document.xml"),
                        ooxmlS("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml")}})},
        {ooxmlS("_rels/.rels"), relationships({{ooxmlS("rId1"), ooxmlS("officeDocument"), ooxmlS("word/document.xml")}})},
        {ooxmlS("word/document.xml"), document.part()},
    });
}

QByteArray xlsx()
{
    const XmlNode workbook(ooxmlS("workbook"), {{ooxmlS("xmlns"), ooxmlSheetNs}, {ooxmlS("xmlns:r"), ooxmlOfficeRelsNs}},
                           {XmlNode(ooxmlS("sheets"), {},
                                    {XmlNode(ooxmlS("sheet"), {{ooxmlS("name"), ooxmlS("Sayfa1")},
                                                               {ooxmlS("sheetId"), ooxmlS("1")},
                                                               {ooxmlS("r:id"), ooxmlS("rId1")}})})});
    const XmlNode sheet(ooxmlS("worksheet"), {{ooxmlS("xmlns"), ooxmlSheetNs}}, {XmlNode(ooxmlS("sheetData"))});
    const auto xf = [](bool withXfId) {
        XmlAttrs attrs{{ooxmlS("numFmtId"), ooxmlS("0")},
                       {ooxmlS("fontId"), ooxmlS("0")},
                       {ooxmlS("fillId"), ooxmlS("0")},
                       {ooxmlS("borderId"), ooxmlS("0")}};
        if (withXfId)
            attrs.append({ooxmlS("xfId"), ooxmlS("0")});
        return XmlNode(ooxmlS("xf"), attrs);
    };
    const auto pattern = [](const char *type) {
        return XmlNode(ooxmlS("fill"), {}, {XmlNode(ooxmlS("patternFill"), {{ooxmlS("patternType"), ooxmlS(type)}})});
    };
    const auto count = [](const char *n) { return XmlAttrs{{ooxmlS("count"), ooxmlS(n)}}; };
    const XmlNode styles(
        ooxmlS("styleSheet"), {{ooxmlS("xmlns"), ooxmlSheetNs}},
        {XmlNode(ooxmlS("fonts"), count("1"),
                 {XmlNode(ooxmlS("font"), {},
                          {XmlNode(ooxmlS("sz"), {{ooxmlS("val"), ooxmlS("11")}}),
                           XmlNode(ooxmlS("name"), {{ooxmlS("val"), ooxmlS("Calibri")}})})}),
         XmlNode(ooxmlS("fills"), count("2"), {pattern("none"), pattern("gray125")}),
         XmlNode(ooxmlS("borders"), count("1"),
                 {XmlNode(ooxmlS("border"), {},
                          {XmlNode(ooxmlS("left")), XmlNode(ooxmlS("right")), XmlNode(ooxmlS("top")),
                           XmlNode(ooxmlS("bottom")), XmlNode(ooxmlS("diagonal"))})}),
         XmlNode(ooxmlS("cellStyleXfs"), count("1"), {xf(false)}),
         XmlNode(ooxmlS("cellXfs"), count("1"), {xf(true)}),
         XmlNode(ooxmlS("cellStyles"), count("1"),
                 {XmlNode(ooxmlS("cellStyle"), {{ooxmlS("name"), ooxmlS("Normal")},
                                                {ooxmlS("xfId"), ooxmlS("0")},
                                                {ooxmlS("builtinId"), ooxmlS("0")}})})});
    return ooxmlPackage({
        {ooxmlS("[Content_Types].xml"),
         contentTypes({{ooxmlS("/xl/workbook.xml"), ooxmlS("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml")},
                       {ooxmlS("/xl/worksheets/sheet1.xml"),
                        ooxmlS("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml")},
                       {ooxmlS("/xl/styles.xml"), ooxmlS("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml")}})},
        {ooxmlS("_rels/.rels"), relationships({{ooxmlS("rId1"), ooxmlS("officeDocument"), ooxmlS("xl/workbook.xml")}})},
        {ooxmlS("xl/workbook.xml"), workbook.part()},
        {ooxmlS("xl/_rels/workbook.xml.rels"),
         relationships({{ooxmlS("rId1"), ooxmlS("worksheet"), ooxmlS("worksheets/sheet1.xml")},
                        {ooxmlS("rId2"), ooxmlS("styles"), ooxmlS("styles.xml")}})},
        {ooxmlS("xl/worksheets/sheet1.xml"), sheet.part()},
        {ooxmlS("xl/styles.xml"), styles.part()},
    });
}

QByteArray pptx()
{
    const XmlNode presentation(
        ooxmlS("p:presentation"), withPresentationNamespaces({{ooxmlS("saveSubsetFonts"), ooxmlS("1")}}),
        {XmlNode(ooxmlS("p:sldMasterIdLst"), {},
                 {XmlNode(ooxmlS("p:sldMasterId"), {{ooxmlS("id"), ooxmlS("2147483648")}, {ooxmlS("r:id"), ooxmlS("rId1")}})}),
         XmlNode(ooxmlS("p:sldIdLst"), {},
                 {XmlNode(ooxmlS("p:sldId"), {{ooxmlS("id"), ooxmlS("256")}, {ooxmlS("r:id"), ooxmlS("rId2")}})}),
         XmlNode(ooxmlS("p:sldSz"), {{ooxmlS("cx"), ooxmlS("12192000")}, {ooxmlS("cy"), ooxmlS("6858000")}}),
         XmlNode(ooxmlS("p:notesSz"), {{ooxmlS("cx"), ooxmlS("6858000")}, {ooxmlS("cy"), ooxmlS("9144000")}}),
         XmlNode(ooxmlS("p:defaultTextStyle"), {},
                 {XmlNode(ooxmlS("a:defPPr"), {}, {XmlNode(ooxmlS("a:defRPr"), {{ooxmlS("lang"), ooxmlS("tr-TR")}})})})});

    XmlAttrs colorMap;
    for (const char *key : {"bg1", "tx1", "bg2", "tx2"}) {
        static const QHash<QString, QString> mapped{{ooxmlS("bg1"), ooxmlS("lt1")}, {ooxmlS("tx1"), ooxmlS("dk1")},
                                                    {ooxmlS("bg2"), ooxmlS("lt2")}, {ooxmlS("tx2"), ooxmlS("dk2")}};
        colorMap.append({ooxmlS(key), mapped.value(ooxmlS(key))});
    }
    for (const char *key : {"accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"})
        colorMap.append({ooxmlS(key), ooxmlS(key)});
    const auto textStyle = [](const char *name, const char *size) {
        return XmlNode(ooxmlS(name), {},
                       {XmlNode(ooxmlS("a:lvl1pPr"), {}, {XmlNode(ooxmlS("a:defRPr"), {{ooxmlS("sz"), ooxmlS(size)}})})});
    };
    const XmlNode master(
        ooxmlS("p:sldMaster"), presentationNamespaces(),
        {XmlNode(ooxmlS("p:cSld"), {},
                 {XmlNode(ooxmlS("p:bg"), {},
                          {XmlNode(ooxmlS("p:bgRef"), {{ooxmlS("idx"), ooxmlS("1001")}},
                                   {XmlNode(ooxmlS("a:schemeClr"), {{ooxmlS("val"), ooxmlS("bg1")}})})}),
                  emptyShapeTree()}),
         XmlNode(ooxmlS("p:clrMap"), colorMap),
         XmlNode(ooxmlS("p:sldLayoutIdLst"), {},
                 {XmlNode(ooxmlS("p:sldLayoutId"), {{ooxmlS("id"), ooxmlS("2147483649")}, {ooxmlS("r:id"), ooxmlS("rId1")}})}),
         XmlNode(ooxmlS("p:txStyles"), {},
                 {textStyle("p:titleStyle", "4400"), textStyle("p:bodyStyle", "2800"), textStyle("p:otherStyle", "1800")})});
    const XmlNode layout(ooxmlS("p:sldLayout"),
                         withPresentationNamespaces({{ooxmlS("type"), ooxmlS("blank")}, {ooxmlS("preserve"), ooxmlS("1")}}),
                         {XmlNode(ooxmlS("p:cSld"), {{ooxmlS("name"), ooxmlS("Boş")}}, {emptyShapeTree()}),
                          masterClrMapOverride()});
    const XmlNode slide(ooxmlS("p:sld"), presentationNamespaces(),
                        {XmlNode(ooxmlS("p:cSld"), {}, {emptyShapeTree()}), masterClrMapOverride()});
    const QString pml = ooxmlS("application/vnd.openxmlformats-officedocument.presentationml.");
    return ooxmlPackage({
        {ooxmlS("[Content_Types].xml"),
         contentTypes({{ooxmlS("/ppt/presentation.xml"), pml + ooxmlS("presentation.main+xml")},
                       {ooxmlS("/ppt/slideMasters/slideMaster1.xml"), pml + ooxmlS("slideMaster+xml")},
                       {ooxmlS("/ppt/slideLayouts/slideLayout1.xml"), pml + ooxmlS("slideLayout+xml")},
                       {ooxmlS("/ppt/slides/slide1.xml"), pml + ooxmlS("slide+xml")},
                       {ooxmlS("/ppt/theme/theme1.xml"), ooxmlS("application/vnd.openxmlformats-officedocument.theme+xml")}})},
        {ooxmlS("_rels/.rels"), relationships({{ooxmlS("rId1"), ooxmlS("officeDocument"), ooxmlS("ppt/presentation.xml")}})},
        {ooxmlS("ppt/presentation.xml"), presentation.part()},
        {ooxmlS("ppt/_rels/presentation.xml.rels"),
         relationships({{ooxmlS("rId1"), ooxmlS("slideMaster"), ooxmlS("slideMasters/slideMaster1.xml")},
                        {ooxmlS("rId2"), ooxmlS("slide"), ooxmlS("slides/slide1.xml")},
                        {ooxmlS("rId3"), ooxmlS("theme"), ooxmlS("theme/theme1.xml")}})},
        {ooxmlS("ppt/slideMasters/slideMaster1.xml"), master.part()},
        {ooxmlS("ppt/slideMasters/_rels/slideMaster1.xml.rels"),
         relationships({{ooxmlS("rId1"), ooxmlS("slideLayout"), ooxmlS("../slideLayouts/slideLayout1.xml")},
                        {ooxmlS("rId2"), ooxmlS("theme"), ooxmlS("../theme/theme1.xml")}})},
        {ooxmlS("ppt/slideLayouts/slideLayout1.xml"), layout.part()},
        {ooxmlS("ppt/slideLayouts/_rels/slideLayout1.xml.rels"),
         relationships({{ooxmlS("rId1"), ooxmlS("slideMaster"), ooxmlS("../slideMasters/slideMaster1.xml")}})},
        {ooxmlS("ppt/slides/slide1.xml"), slide.part()},
        {ooxmlS("ppt/slides/_rels/slide1.xml.rels"),
         relationships({{ooxmlS("rId1"), ooxmlS("slideLayout"), ooxmlS("../slideLayouts/slideLayout1.xml")}})},
        {ooxmlS("ppt/theme/theme1.xml"), themePart()},
    });
}

} // namespace OOXML
