#include "shared/NewFileCatalog.h"

#include "platform/EnumText.h"
#include "shared/OOXML.h"

#include <QByteArray>
#include <QHash>

size_t qHash(const AppRef &app, size_t seed)
{
    return qHashMulti(seed, app.bundleID, app.name, app.desktopIDs);
}

namespace {

constexpr auto kNewFileGroupNames = std::to_array<EnumText<NewFileGroup>>({
    {NewFileGroup::basic, u"basic"},
    {NewFileGroup::office, u"office"},
    {NewFileGroup::iwork, u"iwork"},
    {NewFileGroup::code, u"code"},
});

constexpr auto kNewFileGroupTitles = std::to_array<EnumText<NewFileGroup>>({
    {NewFileGroup::basic, u"Temel"},
    {NewFileGroup::office, u"Microsoft Office"},
    {NewFileGroup::iwork, u"iWork"},
    {NewFileGroup::code, u"Kod"},
});

} // namespace

namespace NewFileGroups {

const QList<NewFileGroup> &allCases()
{
    static const QList<NewFileGroup> cases = EnumTexts::values(kNewFileGroupNames);
    return cases;
}

QString toString(NewFileGroup group)
{
    return EnumTexts::toText(kNewFileGroupNames, group);
}

std::optional<NewFileGroup> fromString(const QString &raw)
{
    return EnumTexts::fromText(kNewFileGroupNames, raw);
}

QString title(NewFileGroup group)
{
    return EnumTexts::toText(kNewFileGroupTitles, group);
}

} // namespace NewFileGroups

std::optional<QByteArray> NewFileContent::data() const
{
    switch (kind) {
    case Kind::text: return payload.toUtf8();
    case Kind::docx: return OOXML::docx();
    case Kind::xlsx: return OOXML::xlsx();
    case Kind::pptx: return OOXML::pptx();
    case Kind::iwork:
    case Kind::folder: return std::nullopt;
    }
    return std::nullopt;
}

QString NewFileType::fileName() const
{
    return ext ? baseName + QLatin1Char('.') + *ext : baseName;
}

namespace NewFileCatalog {

namespace {

AppRef nfcApp(const char *name, const char *bundleID, std::initializer_list<const char *> desktopIDs = {})
{
    QStringList ids;
    for (const char *id : desktopIDs)
        ids.append(QString::fromLatin1(id) + QStringLiteral(".desktop"));
    return {QString::fromLatin1(bundleID), QString::fromUtf8(name), ids};
}

// LibreOffice installs one entry per program: `program` is "writer", "calc" or "impress".
QList<AppRef> nfcOffice(AppRef microsoft, const char *program)
{
    const QByteArray libre = QByteArray("libreoffice-") + program;
    const QByteArray libreFlatpak = QByteArray("org.libreoffice.LibreOffice.") + program;
    return {std::move(microsoft),
            nfcApp("LibreOffice", "org.libreoffice.script", {libre.constData(), libreFlatpak.constData()}),
            nfcApp("ONLYOFFICE", "org.onlyoffice.desktopeditors",
                   {"onlyoffice-desktopeditors", "org.onlyoffice.desktopeditors"})};
}

const char *const nfcRtf = "{\\rtf1\\ansi\\ansicpg1254\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}\\f0\\fs24 }\n";
const char *const nfcHtml = "<!doctype html>\n<html lang=\"tr\">\n<head>\n  <meta charset=\"utf-8\">\n  <title></title>\n"
                            "</head>\n<body>\n\n</body>\n</html>\n";

NewFileType nfcRow(const char *id, const char *title, const char *baseName, std::optional<QString> ext,
                   const char *symbol, NewFileGroup group, QList<AppRef> apps, NewFileContent content, bool executable = false)
{
    return {QString::fromUtf8(id),   QString::fromUtf8(title), QString::fromUtf8(baseName), std::move(ext),
            QString::fromUtf8(symbol), group, std::move(apps), std::move(content), executable};
}

NewFileType nfcCode(const char *ext, const char *title, const char *contents = "", bool executable = false)
{
    return nfcRow(QByteArray("code.").append(ext).constData(), title, "yeni", QString::fromLatin1(ext),
                  "chevron.left.forwardslash.chevron.right", NewFileGroup::code, codeEditors(),
                  NewFileContent::text(QString::fromUtf8(contents)), executable);
}

} // namespace

// Function-local statics: built once on first use, thread-safe by the language.
const QList<AppRef> &wordApps()
{
    static const QList<AppRef> list = nfcOffice(nfcApp("Word", "com.microsoft.Word"), "writer");
    return list;
}

const QList<AppRef> &excelApps()
{
    static const QList<AppRef> list = nfcOffice(nfcApp("Excel", "com.microsoft.Excel"), "calc");
    return list;
}

const QList<AppRef> &powerPointApps()
{
    static const QList<AppRef> list = nfcOffice(nfcApp("PowerPoint", "com.microsoft.Powerpoint"), "impress");
    return list;
}

const QList<AppRef> &codeEditors()
{
    static const QList<AppRef> list{
        nfcApp("VS Code", "com.microsoft.VSCode", {"code", "com.visualstudio.code", "code_code"}),
        nfcApp("Zed", "dev.zed.Zed", {"dev.zed.Zed", "zed"}),
        nfcApp("Cursor", "com.todesktop.230313mzl4w4u92", {"cursor"}),
        nfcApp("Sublime Text", "com.sublimetext.4", {"sublime_text", "com.sublimetext.three"}),
        nfcApp("IntelliJ IDEA", "com.jetbrains.intellij",
               {"jetbrains-idea", "jetbrains-idea-ce", "com.jetbrains.IntelliJ-IDEA-Ultimate",
                "com.jetbrains.IntelliJ-IDEA-Community"}),
        nfcApp("Antigravity", "com.google.antigravity", {"antigravity"}),
    };
    return list;
}

const QList<NewFileType> &all()
{
    using G = NewFileGroup;
    using C = NewFileContent;
    const auto ext = [](const char *e) { return std::optional<QString>(QString::fromLatin1(e)); };
    static const QList<NewFileType> rows{
        nfcRow("folder", "Klasör", "Yeni Klasör", std::nullopt, "folder", G::basic, {}, C::folder()),
        nfcRow("txt", "Metin Belgesi", "Yeni Metin Belgesi", ext("txt"), "doc.text", G::basic, {}, C::text({})),
        nfcRow("md", "Markdown Belgesi", "Yeni Markdown Belgesi", ext("md"), "text.alignleft", G::basic, {}, C::text({})),
        nfcRow("rtf", "Zengin Metin Belgesi", "Yeni Zengin Metin Belgesi", ext("rtf"), "doc.richtext", G::basic, {},
               C::text(QString::fromLatin1(nfcRtf))),
        nfcRow("html", "HTML Belgesi", "Yeni HTML Belgesi", ext("html"), "globe", G::basic, {},
               C::text(QString::fromLatin1(nfcHtml))),
        nfcRow("docx", "Microsoft Word Belgesi", "Yeni Microsoft Word Belgesi", ext("docx"), "doc.text.fill", G::office,
               wordApps(), C::docx()),
        nfcRow("xlsx", "Microsoft Excel Çalışma Sayfası", "Yeni Microsoft Excel Çalışma Sayfası", ext("xlsx"), "tablecells",
               G::office, excelApps(), C::xlsx()),
        nfcRow("pptx", "Microsoft PowerPoint Sunusu", "Yeni Microsoft PowerPoint Sunusu", ext("pptx"),
               "rectangle.on.rectangle", G::office, powerPointApps(), C::pptx()),
        nfcRow("pages", "Pages Belgesi", "Yeni Pages Belgesi", ext("pages"), "doc.richtext.fill", G::iwork,
               {nfcApp("Pages", "com.apple.iWork.Pages")}, C::iwork(QStringLiteral("com.apple.iWork.Pages"))),
        nfcRow("numbers", "Numbers Tablosu", "Yeni Numbers Tablosu", ext("numbers"), "chart.bar.doc.horizontal", G::iwork,
               {nfcApp("Numbers", "com.apple.iWork.Numbers")}, C::iwork(QStringLiteral("com.apple.iWork.Numbers"))),
        nfcRow("key", "Keynote Sunusu", "Yeni Keynote Sunusu", ext("key"), "play.rectangle", G::iwork,
               {nfcApp("Keynote", "com.apple.iWork.Keynote")}, C::iwork(QStringLiteral("com.apple.iWork.Keynote"))),
        nfcCode("py", "Python Dosyası"),
        nfcCode("js", "JavaScript Dosyası"),
        nfcCode("ts", "TypeScript Dosyası"),
        nfcCode("swift", "Swift Dosyası", "import Foundation\n"),
        nfcCode("json", "JSON Dosyası", "{}\n"),
        nfcCode("sh", "Kabuk Betiği", "#!/bin/sh\n\n", true),
        nfcCode("yaml", "YAML Dosyası"),
        nfcCode("css", "CSS Dosyası"),
    };
    return rows;
}

std::optional<NewFileType> type(const QString &id)
{
    for (const NewFileType &row : all())
        if (row.id == id)
            return row;
    return std::nullopt;
}

} // namespace NewFileCatalog
