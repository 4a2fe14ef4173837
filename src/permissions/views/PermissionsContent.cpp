#include "permissions/views/PermissionsContent.h"

#include "permissions/PermissionHealth.h"
#include "permissions/PermissionsFlags.h"
#include "permissions/PermissionsStore.h"
#include "permissions/PortalEntries.h"
#include "permissions/TCCCatalog.h"
#include "permissions/views/FullDiskAccessPage.h"
#include "permissions/views/PermissionsDetailPane.h"
#include "permissions/views/PermissionsListPane.h"
#include "permissions/views/PermissionsMessageBar.h"
#include "permissions/views/PermissionsToolbar.h"
#include "permissions/views/StalePermissionCard.h"
#include "platform/AlertChoices.h"
#include "platform/Dialogs.h"
#include "platform/LaunchArgs.h"
#include "platform/PortalPermissions.h"
#include "ui/KitLabel.h"
#include "ui/Spacing.h"
#include "ui/SystemColor.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

PermissionsContent::PermissionsContent(PermissionsStore &store, PermissionHealth &health, Dialogs &dialogs,
                                       Pasteboard &pasteboard, QWidget *parent)
    : QWidget(parent), m_store(store), m_health(health), m_pasteboard(pasteboard), m_dialogs(dialogs),
      m_view(launchView()), m_appSel(launchSelection()), m_serviceSel(launchService())
{
    setObjectName(QStringLiteral("permissionsContent"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(Spacing::m);

    m_staleAccessibility = new StalePermissionCard();
    m_staleAccessibility->setObjectName(QStringLiteral("staleAccessibilityCard"));
    page->addWidget(m_staleAccessibility);
    m_staleScreen = new StalePermissionCard(QStringLiteral("Ekran Kaydı"),
                                            [] { PermissionHealth::openScreenCaptureSettings(); });
    m_staleScreen->setObjectName(QStringLiteral("staleScreenCard"));
    page->addWidget(m_staleScreen);

    m_faces = new QStackedWidget;
    m_browser = new QWidget;
    m_browser->setObjectName(QStringLiteral("permissionsBrowser"));
    auto *browser = new QVBoxLayout(m_browser);
    browser->setContentsMargins(0, 0, 0, 0);
    browser->setSpacing(Spacing::m);
    m_toolbar = new PermissionsToolbar;
    browser->addWidget(m_toolbar);
    auto *note = new KitLabel;
    note->points(11).color(SystemColor::orange()).singleLine();
    note->setObjectName(QStringLiteral("dryRunNote"));
    m_dryRunNote = note;
    browser->addWidget(m_dryRunNote);
    auto *storeNote = new KitLabel(desktopStoreText());
    storeNote->points(11).tone(KitLabel::Tone::secondary).wrap();
    storeNote->setObjectName(QStringLiteral("desktopStoreNote"));
    m_storeNote = storeNote;
    browser->addWidget(m_storeNote);
    auto *cut = new KitLabel;
    cut->points(11).color(SystemColor::orange()).wrap();
    cut->setObjectName(QStringLiteral("notShownNote"));
    m_notShownNote = cut;
    browser->addWidget(m_notShownNote);
    auto *panes = new QHBoxLayout;
    panes->setSpacing(Spacing::m);
    m_list = new PermissionsListPane(*this);
    m_list->setMinimumWidth(180);
    m_list->setMaximumWidth(230);
    panes->addWidget(m_list, 0);
    m_detail = new PermissionsDetailPane(*this);
    panes->addWidget(m_detail, 1);
    browser->addLayout(panes, 1);
    m_faces->addWidget(m_browser);
    m_fdaPage = new FullDiskAccessPage(*this);
    m_faces->addWidget(m_fdaPage);
    page->addWidget(m_faces, 1);

    m_messageBar = new PermissionsMessageBar;
    page->addWidget(m_messageBar);

    connect(m_toolbar, &PermissionsToolbar::viewChosen, this, &PermissionsContent::setView);
    connect(m_toolbar, &PermissionsToolbar::appleToggled, this, &PermissionsContent::setShowApple);
    connect(m_toolbar, &PermissionsToolbar::queryEdited, this, &PermissionsContent::setQuery);
    connect(m_toolbar, &PermissionsToolbar::reloadRequested, this, [this] { m_store.reload(); });
    connect(m_messageBar, &PermissionsMessageBar::dismissed, this,
            [this] { m_store.setMessage(std::nullopt); });
    connect(&m_store, &PermissionsStore::changed, this, &PermissionsContent::refresh);
    connect(&m_health, &PermissionHealth::accessibilityChanged, this, &PermissionsContent::refresh);
    connect(&m_health, &PermissionHealth::screenCaptureChanged, this, &PermissionsContent::refresh);
    // Back from System Settings (Full Disk Access granted, a reset done): read everything again.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            reloadAll();
    });
    refresh();
}

PermView PermissionsContent::launchView()
{
    const auto raw = LaunchArgs::value(PermissionsFlags::view);
    return raw ? PermViewInfo::fromString(*raw).value_or(PermView::app) : PermView::app;
}

std::optional<QString> PermissionsContent::launchSelection()
{
    return LaunchArgs::value(PermissionsFlags::select);
}

QString PermissionsContent::launchService()
{
    return launchSelection().value_or(QStringLiteral("kTCCServiceCamera"));
}

void PermissionsContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reloadAll();
}

void PermissionsContent::reloadAll()
{
    m_store.reload();
    m_health.refresh(true);
}

void PermissionsContent::setView(PermView view)
{
    if (m_view == view)
        return;
    m_view = view;
    refresh();
}

void PermissionsContent::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    refresh();
}

void PermissionsContent::setShowApple(bool show)
{
    if (m_showApple == show)
        return;
    m_showApple = show;
    refresh();
}

void PermissionsContent::setAppSel(const std::optional<QString> &client)
{
    if (m_appSel == client)
        return;
    m_appSel = client;
    m_list->syncSelection();
    m_detail->refresh();
}

void PermissionsContent::setServiceSel(const std::optional<QString> &service)
{
    if (m_serviceSel == service)
        return;
    m_serviceSel = service;
    m_list->syncSelection();
    m_detail->refresh();
}

namespace {

using PcResetAnswer = PermissionsContent::ResetAnswer;
constexpr AlertChoice<PcResetAnswer> pcResetButtons[] = {
    {PcResetAnswer::reset, "İzni Sıfırla"},
    {PcResetAnswer::cancel, "Vazgeç"},
};

} // namespace

void PermissionsContent::setPending(const PendingReset &reset)
{
    m_pending = reset;
    Dialogs::Alert alert;
    alert.messageText = reset.title;
    alert.informativeText = reset.confirmationMessage();
    alert.style = Dialogs::AlertStyle::warning;
    const PcResetAnswer answer = AlertChoices::ask(m_dialogs, alert, pcResetButtons, PcResetAnswer::cancel);
    // Whatever ends the question clears it; only its reset button runs the reset.
    const PendingReset chosen = *m_pending;
    m_pending.reset();
    if (answer == PcResetAnswer::reset)
        m_store.reset(chosen.argv, chosen.label);
}

QList<TCCAppGroup> PermissionsContent::filteredApps() const
{
    const QList<TCCAppGroup> groups = TCCGrouping::byApp(m_store.entries(), m_showApple);
    // Plain lower-cased containment, without regard to locale or diacritics.
    const QString q = m_query.toLower();
    if (q.isEmpty())
        return groups;
    QList<TCCAppGroup> out;
    for (const TCCAppGroup &g : groups) {
        if (g.id.toLower().contains(q) || m_store.displayName(g.id).toLower().contains(q))
            out.append(g);
    }
    return out;
}

QList<TCCServiceInfo> PermissionsContent::filteredServices() const
{
    const QList<TCCServiceInfo> services = TCCGrouping::services(m_store.entries());
    const QString q = m_query.toLower();
    // The services the desktop's store does not keep are named in the line above the list, not
    // listed as services nobody has asked for.
    const bool desktopStore = m_store.readsDesktopStore();
    QList<TCCServiceInfo> out;
    for (const TCCServiceInfo &s : services) {
        if (desktopStore && !PortalEntries::keyFor(s.id))
            continue;
        if (q.isEmpty() || s.title.toLower().contains(q) || s.id.toLower().contains(q))
            out.append(s);
    }
    return out;
}

QString PermissionsContent::countsText() const
{
    if (m_store.loading() && !m_store.loaded())
        return QStringLiteral("Okunuyor…");
    const QList<TCCAppGroup> groups = TCCGrouping::byApp(m_store.entries(), m_showApple);
    int granted = 0;
    for (const TCCAppGroup &g : groups)
        granted += g.grantedCount();
    return QString::number(groups.size()) + QStringLiteral(" uygulama · ") + QString::number(granted) +
           QStringLiteral(" izin");
}

QString PermissionsContent::desktopStoreText()
{
    QStringList none;
    for (const TCCServiceInfo &info : TCCCatalog::all()) {
        if (info.primary && !PortalEntries::keyFor(info.id))
            none.append(info.title);
    }
    return QStringLiteral("Liste bu masaüstünün izin deposundan (xdg-permission-store) okunur; sıfırlamalar "
                          "oradan kaldırır. Bu masaüstünün tutmadığı izinler: ") +
           none.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString PermissionsContent::notShownText(qsizetype notShown)
{
    return QStringLiteral("Liste eksik: izin deposundaki %1 kaynak daha gösterilmiyor (ilk %2 kaynak okunur).")
        .arg(notShown)
        .arg(PortalPermissions::maxResources);
}

void PermissionsContent::refreshStaleCards()
{
    m_staleAccessibility->setVisible(m_health.accessibility() == PermHealth::stale);
    m_staleScreen->setVisible(m_health.screenCapture() == PermHealth::stale);
}

void PermissionsContent::refresh()
{
    refreshStaleCards();
    const bool browsing = m_store.fullDiskAccess();
    m_faces->setCurrentWidget(browsing ? m_browser : static_cast<QWidget *>(m_fdaPage));
    if (browsing) {
        m_toolbar->setSystemFilterShown(!m_store.readsDesktopStore());
        m_toolbar->setState(m_view, m_showApple, m_query, countsText(), m_store.loading());
        m_dryRunNote->setVisible(PermissionsStore::isDryRun());
        if (PermissionsStore::isDryRun()) {
            m_dryRunNote->setText(QStringLiteral("Deneme kipi: ") + PermissionsStore::userDB() +
                                  QStringLiteral(" — tccutil çalıştırılmaz."));
        }
        m_storeNote->setVisible(m_store.readsDesktopStore());
        m_notShownNote->setVisible(m_store.notShown() > 0);
        m_notShownNote->setText(notShownText(m_store.notShown()));
        m_list->refresh();
        m_detail->refresh();
    } else {
        m_fdaPage->refresh();
    }
    m_messageBar->setMessage(m_store.message());
}
