#include "contextmenu/ContextMenuPageModel.h"

#include "shared/ContextMenuItemKind.h"

namespace ContextMenuPageModel {

StatusCard statusCard(FinderExtensionState state, int systemMajorVersion)
{
    const QString bySystem =
        systemMajorVersion <= 14 ? QStringLiteral("Sistem Ayarları › Gizlilik ve Güvenlik › Uzantılar › "
                                                  "Eklenen Uzantılar › Tessaran bölümünde "
                                                  "Finder uzantılarını aç; menü hemen görünür.")
        : systemMajorVersion == 15
            ? QStringLiteral(
                  "Sistem Ayarları › Genel › Giriş Öğeleri ve Uzantılar › Dosya Sağlayıcılar bölümünde "
                  "Tessaran'i aç; menü hemen görünür.")
            : QStringLiteral(
                  "Sistem Ayarları › Genel › Giriş Öğeleri ve Uzantılar › Finder bölümünde Tessaran'i aç; "
                  "menü hemen görünür.");
    switch (state) {
    case FinderExtensionState::unknown:
        return {false,    QStringLiteral("Finder uzantısı denetleniyor…"),
                bySystem, QStringLiteral("Uzantı Ayarlarını Aç"),
                true,     StatusCard::Action::openSettings};
    case FinderExtensionState::notRegistered:
        return {false,
                QStringLiteral("Finder uzantısı kayıtlı değil"),
                QStringLiteral(
                    "Uzantı sisteme tanıtılmamış. Kaydettikten sonra Sistem Ayarları'ndan açman gerekir."),
                QStringLiteral("Uzantıyı Kaydet"),
                true,
                StatusCard::Action::registerExtension};
    case FinderExtensionState::disabled:
        return {false,    QStringLiteral("Finder uzantısı kapalı"),
                bySystem, QStringLiteral("Uzantı Ayarlarını Aç"),
                true,     StatusCard::Action::openSettings};
    case FinderExtensionState::enabled:
        return {
            true,
            QStringLiteral("Finder uzantısı açık"),
            QStringLiteral(
                "Finder'da bir dosyaya ya da klasörün boş yerine sağ tıkla; değişiklikler hemen geçerli. "
                "Tessaran güncellendikten ya da uzantı yeni açıldıktan hemen sonraki ilk sağ tıkta öğeler "
                "gelmeyebilir (Finder uzantıya ilk istekte bağlanıyor); ikinci sağ tıkta gelir."),
            QStringLiteral("Uzantı Ayarları"),
            false,
            StatusCard::Action::openSettings};
    }
    return {};
}

QString itemTitle(const ContextMenuConfig &config, ContextMenuItemKind kind)
{
    if (kind == ContextMenuItemKind::terminal)
        return config.terminalName + QStringLiteral("'de Aç");
    return ContextMenuItemKinds::title(kind);
}

std::optional<QString> itemNote(const ContextMenuConfig &config, ContextMenuItemKind kind)
{
    switch (kind) {
    case ContextMenuItemKind::filesOpen:
        if (!config.filesAvailable)
            return QStringLiteral("Dosya Yöneticisi kapalı");
        break;
    case ContextMenuItemKind::cutPaste:
        if (!config.cutPaths.isEmpty())
            return QString::number(config.cutPaths.size()) + QStringLiteral(" öğe kesildi");
        break;
    case ContextMenuItemKind::vscode:
        if (!config.vscodePath)
            return QStringLiteral("Kurulu değil");
        break;
    default:
        break;
    }
    return std::nullopt;
}

bool canMoveUp(const ContextMenuConfig &config, const ContextMenuEntry &entry)
{
    return !config.items.isEmpty() && !(config.items.first() == entry);
}

bool canMoveDown(const ContextMenuConfig &config, const ContextMenuEntry &entry)
{
    return !config.items.isEmpty() && !(config.items.last() == entry);
}

QString renameDetail(bool accessibilityTrusted)
{
    return accessibilityTrusted
               ? QStringLiteral("Yeni dosya seçilir ve adı düzenlenebilir olur.")
               : QStringLiteral(
                     "Yeni dosya Finder'da seçilir; ad düzenleme için Erişilebilirlik izni gerekir.");
}

QList<ContextMenuItemKind> visibleKinds(const ContextMenuConfig &config)
{
    QList<ContextMenuItemKind> kinds;
    for (const ContextMenuEntry &entry : config.items) {
        if (!entry.enabled || entry.kind == ContextMenuItemKind::openWith)
            continue;
        if (entry.kind == ContextMenuItemKind::vscode && !config.vscodePath)
            continue;
        if (entry.kind == ContextMenuItemKind::cutPaste && config.cutPaths.isEmpty())
            continue;
        kinds.append(entry.kind);
    }
    return kinds;
}

namespace {

PreviewRow pageSystemRow(const QString &title)
{
    PreviewRow row;
    row.title = title;
    row.system = true;
    return row;
}

} // namespace

QList<PreviewRow> previewMainMenu(const ContextMenuConfig &config)
{
    const QList<ContextMenuItemKind> kinds = visibleKinds(config);
    QList<PreviewRow> rows{pageSystemRow(QStringLiteral("Yeni Klasör")),
                           pageSystemRow(QStringLiteral("Bilgi Al")), PreviewRow::separator()};
    if (!config.enabled)
        rows.append(pageSystemRow(QStringLiteral("Tessaran kapalı")));
    else if (kinds.isEmpty())
        rows.append(pageSystemRow(QStringLiteral("Öğe yok")));
    for (ContextMenuItemKind kind : kinds) {
        PreviewRow row;
        row.symbol = ContextMenuItemKinds::symbol(kind);
        row.highlighted = row.submenu = kind == ContextMenuItemKind::newItem;
        switch (kind) {
        case ContextMenuItemKind::hiddenFiles:
            row.title = config.hiddenShown ? QStringLiteral("Gizli Dosyaları Gizle")
                                           : QStringLiteral("Gizli Dosyaları Göster");
            break;
        case ContextMenuItemKind::cutPaste:
            row.title = QStringLiteral("Buraya Taşı");
            break;
        default:
            row.title = itemTitle(config, kind);
            break;
        }
        rows.append(row);
    }
    rows.append(PreviewRow::separator());
    rows.append(pageSystemRow(QStringLiteral("Görünüm Seçeneklerini Göster")));
    return rows;
}

QList<PreviewRow> previewSubmenu(const ContextMenuConfig &config, const QList<UserTemplate> &templates)
{
    QList<PreviewRow> rows;
    if (!visibleKinds(config).contains(ContextMenuItemKind::newItem))
        return rows;
    const qsizetype shown = std::min<qsizetype>(8, config.newEntries.size());
    for (qsizetype i = 0; i < shown; ++i) {
        const MenuNewEntry &entry = config.newEntries.at(i);
        if (entry.separatorBefore)
            rows.append(PreviewRow::separator());
        PreviewRow row;
        row.title = entry.title;
        row.iconExt = entry.ext.value_or(QStringLiteral("folder"));
        rows.append(row);
    }
    if (config.newEntries.size() > 8)
        rows.append(pageSystemRow(QStringLiteral("+") + QString::number(config.newEntries.size() - 8) +
                                  QStringLiteral(" tür daha")));
    if (!templates.isEmpty()) {
        rows.append(PreviewRow::separator());
        for (qsizetype i = 0; i < std::min<qsizetype>(3, templates.size()); ++i) {
            PreviewRow row;
            row.title = templates.at(i).title();
            row.iconExt = templates.at(i).ext().value_or(QStringLiteral("folder"));
            rows.append(row);
        }
    }
    return rows;
}

TypeRowLook typeRowLook(const DetectedType &item, bool shown)
{
    TypeRowLook look;
    look.help = item.available ? (shown ? QStringLiteral("Menüden kaldır") : QStringLiteral("Menüye ekle"))
                               : QStringLiteral("Yine de göster");
    if (item.available) {
        if (item.app) {
            look.chip = *item.app + QStringLiteral(" kurulu");
            look.chipGreen = true;
        }
    } else if (shown) {
        look.chip = QStringLiteral("Yine de gösteriliyor");
    } else {
        look.chip = QStringLiteral("Kurulu değil");
        look.dimmed = true;
    }
    return look;
}

QString groupCaption(NewFileGroup group)
{
    // Locale-independent capitals: "iWork" must not become "İWORK".
    return NewFileGroups::title(group).toUpper();
}

QString trashQuestion(const UserTemplate &item)
{
    return QStringLiteral("“") + item.fileName + QStringLiteral("” şablonu Çöp Sepeti'ne taşınsın mı?");
}

} // namespace ContextMenuPageModel
