#include "permissions/views/PermissionEntryRow.h"

#include "app/RelativeTime.h"
#include "permissions/PermissionHealth.h"
#include "permissions/PermissionsStore.h"
#include "permissions/PortalEntries.h"
#include "permissions/TCCCatalog.h"
#include "permissions/TCCCommands.h"
#include "permissions/views/AppIcon.h"
#include "permissions/views/AuthChip.h"
#include "permissions/views/PermissionsContent.h"
#include "ui/LayoutAudit.h"
#include "permissions/views/ServiceIcon.h"
#include "permissions/views/StalePermissionCard.h"
#include "platform/Pasteboard.h"
#include "platform/SystemSettings.h"
#include "shared/AppIdentity.h"
#include "shared/ProductName.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void entryRowCopy(Pasteboard &board, const QString &text)
{
    board.clearContents();
    board.setString(text);
}

} // namespace

PermissionEntryRow::PermissionEntryRow(PermissionsContent &page, const TCCEntry &entry, bool showsApp,
                                       QWidget *parent)
    : QWidget(parent), m_page(page), m_entry(entry)
{
    setObjectName(QStringLiteral("entryRow"));
    PermissionsStore &store = page.store();
    const TCCServiceInfo info = TCCCatalog::info(entry.service);
    const QString suffix =
        entry.indirectObject ? QStringLiteral(" → ") + store.displayName(*entry.indirectObject) : QString();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    if (showsApp)
        row->addWidget(new AppIcon(store.icon(entry.client), !entry.isBundle(), 26));
    else
        row->addWidget(new ServiceIcon(info, 26));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new KitLabel((showsApp ? store.displayName(entry.client) : info.title) + suffix);
    title->points(12.5, QFont::Medium).singleLine();
    title->setObjectName(QStringLiteral("entryTitle"));
    texts->addWidget(title);
    auto *detail = new KitLabel(detailText(page, entry, info, showsApp));
    detail->points(11).tone(KitLabel::Tone::secondary);
    // Under a service its reason is ours and shown whole; under an application its id may give way.
    if (showsApp) {
        detail->singleLine();
        LayoutAudit::markElides(detail);
    } else {
        detail->maxLines(3);
    }
    detail->setToolTip(detailHelp(entry, info));
    detail->setObjectName(QStringLiteral("entryDetail"));
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    row->addSpacing(6);

    QWidget *chip;
    if (showsStaleChip(page, entry)) {
        chip = new Chip(StalePermissionCard::chipText(), SystemColor::orange(),
                        QStringLiteral("exclamationmark.triangle"));
        chip->setToolTip(
            QStringLiteral("Kayıt izinli görünüyor ama sistem bu sürüme erişim vermiyor (imza değişti). "
                           "Ayarlar'da ") +
            ProductName::accusative() + QStringLiteral(" kaldırıp yeniden ekleyin."));
        chip->setObjectName(QStringLiteral("staleChip"));
    } else {
        chip = new AuthChip(entry.auth);
    }
    row->addWidget(chip, 0, Qt::AlignVCenter);

    m_menuButton = new QToolButton;
    m_menuButton->setObjectName(QStringLiteral("entryMenuButton"));
    m_menuButton->setIcon(Symbols::icon(QStringLiteral("ellipsis"), SystemColor::secondaryLabel(), 14));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_menuButton->setToolTip(QStringLiteral("Ayarlarda aç, sıfırla"));
    buildMenu(info);
    m_menuButton->setMenu(m_menu);
    row->addWidget(m_menuButton, 0, Qt::AlignVCenter);
}

QString PermissionEntryRow::detailText(PermissionsContent &, const TCCEntry &entry,
                                       const TCCServiceInfo &info, bool showsApp)
{
    QStringList items;
    if (entry.lastModified)
        items << relativeTimeText(*entry.lastModified);
    // A location grant says how exactly: the page would otherwise show a city as the whole answer.
    if (entry.accuracy) {
        items << QStringLiteral("Doğruluk: ") +
                     PortalEntries::accuracyText(*entry.accuracy).value_or(QStringLiteral("bilinmiyor"));
    }
    items << (showsApp ? entry.client : info.why);
    return items.join(QStringLiteral(" · "));
}

QString PermissionEntryRow::detailHelp(const TCCEntry &entry, const TCCServiceInfo &info)
{
    QString help = info.why;
    if (entry.lastModified) {
        const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
        help += QStringLiteral("\nSon değişiklik: ") +
                turkish.toString(entry.lastModified->toLocalTime(), QStringLiteral("d MMM yyyy HH:mm"));
    }
    if (entry.source == TCCSource::system)
        help += QStringLiteral(" · sistem veritabanı");
    return help;
}

bool PermissionEntryRow::showsStaleChip(PermissionsContent &page, const TCCEntry &entry)
{
    if (entry.client != AppIdentity::bundleID() || entry.auth != TCCAuth::allowed)
        return false;
    const PermissionHealth &health = page.health();
    if (entry.service == QLatin1String("kTCCServiceAccessibility") ||
        entry.service == QLatin1String("kTCCServicePostEvent"))
        return health.accessibility() == PermHealth::stale;
    if (entry.service == QLatin1String("kTCCServiceScreenCapture"))
        return health.screenCapture() == PermHealth::stale;
    return false;
}

void PermissionEntryRow::buildMenu(const TCCServiceInfo &info)
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("entryMenu"));
    if (PermissionsStore::settingsAvailable())
        m_menu->addAction(QStringLiteral("Ayarlarda Aç"), this,
                          [info] { PermissionsStore::openSettings(info); });
    if (const auto argv = m_page.store().resetArguments(m_entry)) {
        const QStringList command = *argv;
        const PendingReset reset =
            PendingReset::forPermission(command, m_page.store().displayName(m_entry.client), info.title);
        m_menu->addAction(QStringLiteral("İzni Sıfırla…"), this, [this, reset] {
            // Later: the reset redraws the pane, this row included.
            PermissionsContent *page = &m_page;
            QMetaObject::invokeMethod(
                page, [page, reset] { page->setPending(reset); }, Qt::QueuedConnection);
        });
        m_menu->addAction(QStringLiteral("Sıfırlama Komutunu Kopyala"), this,
                          [&board = m_page.pasteboard(), command] {
                              entryRowCopy(board, TCCCommands::displayText(command));
                          });
    } else {
        QAction *none = m_menu->addAction(QStringLiteral("Sıfırlanamaz (paket kimliği yok)"));
        none->setEnabled(false);
    }
    m_menu->addSeparator();
    const QString client = m_entry.client;
    m_menu->addAction(QStringLiteral("Kimliği Kopyala"), this,
                      [&board = m_page.pasteboard(), client] { entryRowCopy(board, client); });
}
