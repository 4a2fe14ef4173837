#include "contextmenu/ContextMenuPageModel.h"

#include "shared/ProductName.h"
#include "shared/ContextMenuItemKind.h"

namespace ContextMenuPageModel {

QString stateText(ActionsState state)
{
    switch (state) {
    case ActionsState::registered:
        return QStringLiteral("kayıtlı");
    case ActionsState::notRegistered:
        return QStringLiteral("kayıtlı değil");
    case ActionsState::stale:
        return QStringLiteral("eski");
    }
    return QString();
}

QString switchesWhere(FileManagerFormat format)
{
    switch (format) {
    case FileManagerFormat::thunar:
        return QStringLiteral("Thunar'da açıp kapatma yok; eylemler Düzenle › Özelleştirilmiş eylemleri "
                              "yapılandır... penceresinde silinir.");
    case FileManagerFormat::dolphin:
        return QStringLiteral("Dolphin'de açıp kapatma: Ayarlar menüsünde, Bağlam Menüsü bölümü.");
    case FileManagerFormat::fileManagerActions:
    case FileManagerFormat::nemo:
    case FileManagerFormat::nautilus:
        break;
    }
    return {};
}

StatusCard statusCard(FinderExtensionState state, const QList<FileManagerStatus> &fileManagers,
                      bool menuEnabled)
{
    StatusCard card;
    bool found = false;
    QStringList missing;
    QStringList putBack; // "Thunar: A, B"
    for (const FileManagerStatus &status : fileManagers) {
        found = found || status.info.present;
        const QString title =
            status.info.present ? status.info.title : status.info.title + QStringLiteral(" (bulunamadı)");
        QString state = stateText(status.state);
        if (!status.switchedOff.isEmpty())
            state += QStringLiteral(" · kapalı: ") + status.switchedOff.join(QStringLiteral(", "));
        if (!status.removed.isEmpty()) {
            state += QStringLiteral(" · ") + status.info.title + QStringLiteral("'da yok: ") +
                     status.removed.join(QStringLiteral(", "));
            putBack.append(status.info.title);
        }
        const bool switchable = status.info.present && status.state != ActionsState::notRegistered;
        const QString where = switchable ? switchesWhere(status.info.format) : QString();
        card.rows.append({title, state, status.state, status.info.format, switchable && where.isEmpty(), where});
        if (!status.info.missing.isEmpty())
            missing.append(status.info.missing);
    }
    card.button = QStringLiteral("Uzantıyı Kaydet");
    switch (state) {
    case FinderExtensionState::unknown:
        card.title = QStringLiteral("Dosya yöneticisi eylemleri denetleniyor…");
        card.detail = QStringLiteral("Bu masaüstünün dosya yöneticilerine ve eylem dosyalarına bakılıyor.");
        break;
    case FinderExtensionState::notRegistered:
        if (!found) {
            card.title = QStringLiteral("Dosya yöneticisi bulunamadı");
            card.detail = QStringLiteral(
                "Bu masaüstünde sağ tık eylemlerini okuyan bir dosya yöneticisi (PCManFM-Qt, Caja, Dolphin, "
                "Nemo, Thunar, Nautilus) kurulu değil. Birini kurunca buradan kaydedebilirsin.");
            card.buttonEnabled = false;
            break;
        }
        card.title = QStringLiteral("Dosya yöneticisi eylemleri kayıtlı değil");
        card.detail =
            menuEnabled
                ? QStringLiteral("Kaydet, menüyü aşağıdaki dosya yöneticilerine sağ tık eylemleri olarak "
                                 "yazar; her eylem seçilen öğelerle TessaranFinder'ı başlatır. Sonraki her "
                                 "değişiklik eylemleri hemen yeniden yazar.")
                : QStringLiteral("Modül kapalıyken eylemler dosya yöneticilerinden kaldırılır; açılınca "
                                 "kaydedilenlere yeniden yazılır.");
        break;
    case FinderExtensionState::stale:
        card.title = QStringLiteral("Dosya yöneticisi eylemleri güncel değil");
        card.detail =
            QStringLiteral("Eylemler bazı dosya yöneticilerinde eksik ya da eski bir ayardan yazılmış. "
                           "Kaydet, bulunanların hepsine bugünkü menüyü yazar.");
        // A file manager whose editor only deletes: saving gives back what the user took out there.
        if (!putBack.isEmpty())
            card.detail += QLatin1Char(' ') + putBack.join(QStringLiteral(", ")) +
                           QStringLiteral("'dan silinen eylemleri de geri koyar.");
        break;
    case FinderExtensionState::enabled:
        card.ok = true;
        card.title = QStringLiteral("Dosya yöneticisi eylemleri kayıtlı");
        card.detail =
            QStringLiteral("Dosya yöneticinde bir öğeye ya da klasörün boş yerine sağ tıkla. Buradaki "
                           "değişiklikler eylemleri hemen yeniden yazar; açık bir dosya yöneticisi yeni "
                           "menüyü yeniden açılınca gösterebilir.");
        card.button = QStringLiteral("Yeniden Kaydet");
        card.prominent = false;
        break;
    }
    // A file manager that cannot show the actions without a part of its own: said under whatever
    // the files' state is, as it is the user's to install.
    if (!missing.isEmpty() && state != FinderExtensionState::unknown && found) {
        card.ok = false;
        card.detail += QLatin1Char(' ') + missing.join(QLatin1Char(' '));
    }
    return card;
}

QString itemTitle(const ContextMenuConfig &config, ContextMenuItemKind kind)
{
    if (kind == ContextMenuItemKind::terminal)
        return ProductName::locative(config.terminalName) + QStringLiteral(" Aç");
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

bool itemAvailable(const ContextMenuConfig &config, ContextMenuItemKind kind)
{
    switch (kind) {
    case ContextMenuItemKind::filesOpen:
        return config.filesAvailable;
    case ContextMenuItemKind::vscode:
        return config.vscodePath.has_value();
    default:
        return true;
    }
}

std::optional<HiddenFilesNote> hiddenFilesNote(const QStringList &names)
{
    if (names.isEmpty())
        return std::nullopt;
    const QString who = names.join(QStringLiteral(", "));
    return HiddenFilesNote{who + QStringLiteral(": kendi ayarı yok"),
                           who + QStringLiteral(" gizli dosyaları tek bir ayarla değil, her klasör için ayrı "
                                                "tutar; bu öğe yalnızca diğer dosya yöneticilerinin ayarını "
                                                "değiştirir.")};
}

bool canMoveUp(const ContextMenuConfig &config, const ContextMenuEntry &entry)
{
    return !config.items.isEmpty() && !(config.items.first() == entry);
}

bool canMoveDown(const ContextMenuConfig &config, const ContextMenuEntry &entry)
{
    return !config.items.isEmpty() && !(config.items.last() == entry);
}

QString renameDetail(bool accessibilityTrusted, bool permissionExists)
{
    if (!permissionExists)
        return QStringLiteral("Yeni dosya dosya yöneticisinde seçilir; bu masaüstünde ad düzenlemesi dışarıdan "
                              "başlatılamadığı için adını F2 ile sen değiştirirsin.");
    return accessibilityTrusted
               ? QStringLiteral("Yeni dosya seçilir ve adı düzenlenebilir olur.")
               : QStringLiteral(
                     "Yeni dosya dosya yöneticisinde seçilir; ad düzenleme için Erişilebilirlik izni gerekir.");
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
    // The file managers' own rows around ours, as their background menus name them here.
    QList<PreviewRow> rows{pageSystemRow(QStringLiteral("Yeni Klasör")),
                           pageSystemRow(QStringLiteral("Yapıştır")), PreviewRow::separator()};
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
    rows.append(pageSystemRow(QStringLiteral("Özellikler")));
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
