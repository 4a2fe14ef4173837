#include "shared/ContextMenuItemKind.h"

#include "shared/ProductName.h"

namespace {

struct ContextMenuKindRow
{
    ContextMenuItemKind kind;
    const char *raw;
    const char *title;
    const char *subtitle;
    const char *symbol;
};

const ContextMenuKindRow contextMenuKindRows[] = {
    {ContextMenuItemKind::newItem, "new", "Yeni", "Klasör, metin, Office, kod dosyası ve kendi şablonların",
     "plus.square.on.square"},
    {ContextMenuItemKind::openWith, "openWith", "Birlikte Aç", "Uygun uygulamalar ve sabitlediğin programlar",
     "arrow.up.forward.app"},
    {ContextMenuItemKind::terminal, "terminal", "Terminal'de Aç", "Klasörü seçtiğin terminalde açar", "terminal"},
    {ContextMenuItemKind::filesOpen, "files", "Tessaran Dosya Yöneticisi'nde Aç",
     "Klasörü (ya da dosyanın klasörünü, dosya seçili) yeni pencerede açar; Dosya Yöneticisi açıkken görünür", "folder"},
    {ContextMenuItemKind::vscode, "vscode", "VS Code ile Aç", "Dosya ya da klasörü VS Code'da açar (kuruluysa)",
     "chevron.left.forwardslash.chevron.right"},
    {ContextMenuItemKind::copyPath, "copyPath", "Yolu Kopyala", "Tam yolu panoya kopyalar", "doc.on.doc"},
    {ContextMenuItemKind::cutPaste, "cutPaste", "Kes / Buraya Taşı",
     "Windows'taki Kes ve Yapıştır: dosyayı gerçekten taşır", "scissors"},
    {ContextMenuItemKind::hiddenFiles, "hiddenFiles", "Gizli Dosyaları Göster",
     "Nokta ile başlayan dosyaları göster ya da gizle", "eye"},
};

const ContextMenuKindRow &contextMenuKindRow(ContextMenuItemKind kind)
{
    return contextMenuKindRows[static_cast<int>(kind)];
}

} // namespace

namespace ContextMenuItemKinds {

const std::array<ContextMenuItemKind, 8> &allCases()
{
    static const std::array<ContextMenuItemKind, 8> cases{
        ContextMenuItemKind::newItem,  ContextMenuItemKind::openWith, ContextMenuItemKind::terminal,
        ContextMenuItemKind::filesOpen, ContextMenuItemKind::vscode,  ContextMenuItemKind::copyPath,
        ContextMenuItemKind::cutPaste, ContextMenuItemKind::hiddenFiles,
    };
    return cases;
}

QString toString(ContextMenuItemKind kind)
{
    return QString::fromLatin1(contextMenuKindRow(kind).raw);
}

std::optional<ContextMenuItemKind> fromString(const QString &raw)
{
    for (const ContextMenuKindRow &row : contextMenuKindRows)
        if (raw == QLatin1String(row.raw))
            return row.kind;
    return std::nullopt;
}

QString title(ContextMenuItemKind kind)
{
    return QString::fromUtf8(contextMenuKindRow(kind).title);
}

QString terminalTitle(const QString &terminalName)
{
    return ProductName::locative(terminalName) + QStringLiteral(" Aç");
}

QString subtitle(ContextMenuItemKind kind)
{
    return QString::fromUtf8(contextMenuKindRow(kind).subtitle);
}

QString symbol(ContextMenuItemKind kind)
{
    return QString::fromLatin1(contextMenuKindRow(kind).symbol);
}

} // namespace ContextMenuItemKinds
