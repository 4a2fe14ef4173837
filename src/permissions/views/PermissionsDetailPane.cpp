#include "permissions/views/PermissionsDetailPane.h"

#include "permissions/PermissionsStore.h"
#include "permissions/PortalEntries.h"
#include "permissions/PrivacySwitches.h"
#include "permissions/TCCCatalog.h"
#include "permissions/TCCCommands.h"
#include "permissions/views/AppIcon.h"
#include "permissions/views/PermissionEntryRow.h"
#include "permissions/views/PermissionsContent.h"
#include "permissions/views/ServiceIcon.h"
#include "platform/SystemSettings.h"
#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/LayoutAudit.h"
#include "ui/Panel.h"
#include "ui/ScrollStyle.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// "Tümünü Sıfırla…" while it fits, else the symbol alone.
class PermissionsResetAllButton : public QPushButton
{
public:
    PermissionsResetAllButton() : QPushButton(QStringLiteral("Tümünü Sıfırla…"))
    {
        setObjectName(QStringLiteral("resetAllButton"));
        // Dressed as the kit's standard button.
        const std::unique_ptr<QPushButton> look(Buttons::standard(QString()));
        setStyleSheet(look->styleSheet());
        setFont(look->font());
        setCursor(look->cursor());
        m_full = QPushButton::sizeHint();
        setMinimumWidth(32);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        const bool fits = width() >= m_full.width();
        setText(fits ? QStringLiteral("Tümünü Sıfırla…") : QString());
        setIcon(fits ? QIcon()
                     : Symbols::icon(QStringLiteral("arrow.counterclockwise"), SystemColor::label(), 14));
    }

private:
    QSize m_full;
};

// Lays out a detail page in content and returns its column: a header of the large icon, the
// title over its subtitle, and an action (if any) at the trailing edge.
QVBoxLayout *detailPageLayout(QWidget *content, QWidget *icon, KitLabel *title, QWidget *subtitle,
                              QWidget *action)
{
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Spacing::m);

    auto *header = new QHBoxLayout;
    header->setSpacing(Spacing::m - 4);
    header->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    title->points(15, QFont::DemiBold);
    title->setObjectName(QStringLiteral("detailTitle"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    header->addLayout(texts, 1);
    header->addSpacing(Spacing::s);
    if (action)
        header->addWidget(action, 0, Qt::AlignVCenter);
    v->addLayout(header);
    return v;
}

} // namespace

PermissionsDetailPane::PermissionsDetailPane(PermissionsContent &page, QWidget *parent)
    : QScrollArea(parent), m_page(page)
{
    setObjectName(QStringLiteral("detailPane"));
    ScrollStyle::setUpPage(this, Qt::ScrollBarAsNeeded);
}

QWidget *PermissionsDetailPane::placeholderWidget(const QString &text)
{
    m_placeholder = text;
    m_shownID.clear();
    auto *holder = new QWidget;
    auto *v = new QVBoxLayout(holder);
    auto *label = new KitLabel(text);
    label->tone(KitLabel::Tone::secondary);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("detailPlaceholder"));
    v->addWidget(label, 1, Qt::AlignCenter);
    return holder;
}

QWidget *PermissionsDetailPane::rowsPanel(const QList<TCCEntry> &rows, bool showsApp)
{
    auto *panel = new ::Panel(0);
    panel->setObjectName(QStringLiteral("entriesPanel"));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i >= 1)
            panel->addWidget(::Panel::rowDivider(48));
        panel->addWidget(new PermissionEntryRow(m_page, rows.at(i), showsApp));
    }
    return panel;
}

QWidget *PermissionsDetailPane::appDetail(const TCCAppGroup &g)
{
    PermissionsStore &store = m_page.store();
    const QString name = store.displayName(g.id);
    auto *title = new KitLabel(name);
    title->singleLine();
    LayoutAudit::markElides(title); // an application's own name
    auto *id = new KitLabel(g.id);
    id->setFont(KitPaint::monospacedFont(11));
    id->tone(KitLabel::Tone::secondary).cutInMiddle();
    id->setTextInteractionFlags(Qt::TextSelectableByMouse);
    id->setObjectName(QStringLiteral("detailID"));
    QPushButton *button = nullptr;
    if (g.isBundle) {
        if (const auto argv = store.resetAllArguments(g.id)) {
            button = new PermissionsResetAllButton;
            button->setToolTip(QStringLiteral("Bütün izinleri sıfırla: ") + TCCCommands::displayText(*argv));
            const PendingReset reset = PendingReset::forAll(*argv, name);
            PermissionsContent *page = &m_page;
            connect(button, &QPushButton::clicked, page, [page, reset] {
                QMetaObject::invokeMethod(
                    page, [page, reset] { page->setPending(reset); }, Qt::QueuedConnection);
            });
        }
    }
    auto *content = new QWidget;
    QVBoxLayout *v =
        detailPageLayout(content, new AppIcon(store.icon(g.id), !g.isBundle, 40), title, id, button);
    v->addWidget(rowsPanel(g.entries, false));
    // A grant the desktop's own switch overrides reads as given: say it is not honoured.
    QStringList said;
    for (const TCCEntry &e : g.entries) {
        if (said.contains(e.service) || !store.readsDesktopStore() || !store.switchedOff().contains(e.service))
            continue;
        said.append(e.service);
        if (const auto text = PrivacySwitches::note(e.service)) {
            auto *note = new KitLabel(*text);
            note->points(11).tone(KitLabel::Tone::secondary).wrap();
            note->setObjectName(QStringLiteral("switchedOffNote"));
            v->addWidget(note);
        }
    }
    if (!g.isBundle) {
        auto *note = new KitLabel(QStringLiteral(
            "Komut satırı aracı: izinleri yalnız Ayarlar'dan kaldırılabilir (tccutil paket kimliği ister)."));
        note->points(11).tone(KitLabel::Tone::secondary).wrap();
        note->setObjectName(QStringLiteral("toolNote"));
        v->addWidget(note);
    }
    v->addStretch(1);
    m_placeholder.clear();
    m_shownID = g.id;
    return content;
}

QWidget *PermissionsDetailPane::serviceDetail(const TCCServiceInfo &info, const QList<TCCEntry> &rows)
{
    const bool desktopStore = m_page.store().readsDesktopStore();
    auto *why = new KitLabel(info.why);
    why->setObjectName(QStringLiteral("detailWhy"));
    why->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    // The desktop's settings application opens at its own first page whatever the service: no
    // link to a page of its own is there to be confirmed.
    const bool unconfirmed = !info.verified && PermissionsStore::settingsOpenAtService();
    auto *link = Buttons::standard(unconfirmed ? QStringLiteral("Ayarlarda Aç (doğrulanmadı)")
                                               : QStringLiteral("Ayarlarda Aç"));
    link->setObjectName(QStringLiteral("settingsLink"));
    link->setIcon(Symbols::icon(QStringLiteral("arrow.up.forward.app"), SystemColor::label(), 14));
    link->setToolTip(
        unconfirmed
            ? QStringLiteral("Bu sayfanın bağlantısı bu sistemde doğrulanmadı; genel Gizlilik sayfası açılabilir.")
            : PermissionsStore::settingsHelp(info));
    connect(link, &QPushButton::clicked, this, [info] { PermissionsStore::openSettings(info); });
    if (!PermissionsStore::settingsAvailable())
        link->hide();
    auto *content = new QWidget;
    QVBoxLayout *v =
        detailPageLayout(content, new ServiceIcon(info, 40), new KitLabel(info.title), why, link);

    if (const auto off = PrivacySwitches::note(info.id);
        off && desktopStore && m_page.store().switchedOff().contains(info.id)) {
        // Every grant below is overridden by the desktop's own switch.
        auto *panel = new ::Panel(18);
        panel->setObjectName(QStringLiteral("switchedOffNote"));
        auto *text = new KitLabel(*off);
        text->points(12).tone(KitLabel::Tone::secondary).wrap();
        panel->addWidget(text);
        v->addWidget(panel);
    }
    if (desktopStore && !PortalEntries::keyFor(info.id)) {
        // A catalog service this desktop keeps no answers for: say so rather than "nobody asked".
        auto *panel = new ::Panel(18);
        panel->setObjectName(QStringLiteral("noKeeperNote"));
        auto *text = new KitLabel(QStringLiteral("Bu masaüstünün izin deposu bu izni tutmaz; Linux'ta "
                                                 "uygulamalara bunun için ayrıca izin verilmez."));
        text->points(12).tone(KitLabel::Tone::secondary).wrap();
        panel->addWidget(text);
        v->addWidget(panel);
    } else if (!info.isTCCService() && !desktopStore) {
        auto *panel = new ::Panel(18);
        panel->setObjectName(QStringLiteral("locationNote"));
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *symbol = new QLabel;
        symbol->setPixmap(Symbols::pixmap(QStringLiteral("info.circle"), SystemColor::secondaryLabel(), 12,
                                          devicePixelRatioF()));
        row->addWidget(symbol, 0, Qt::AlignTop);
        auto *text =
            new KitLabel(QStringLiteral("Konum izinleri TCC veritabanında değil, yönetici korumalı locationd "
                                        "kaydında; listesi yalnız Ayarlar'da görülür."));
        text->points(12).tone(KitLabel::Tone::secondary).wrap();
        row->addWidget(text, 1);
        panel->body()->addLayout(row);
        v->addWidget(panel);
    } else if (!rows.isEmpty()) {
        v->addWidget(rowsPanel(rows, true));
    } else {
        auto *panel = new ::Panel(18);
        panel->setObjectName(QStringLiteral("noRecordsNote"));
        auto *text = new KitLabel(QStringLiteral("Bu izni isteyen uygulama yok."));
        text->tone(KitLabel::Tone::secondary);
        panel->addWidget(text);
        v->addWidget(panel);
    }
    v->addStretch(1);
    m_placeholder.clear();
    m_shownID = info.id;
    return content;
}

void PermissionsDetailPane::refresh()
{
    const int scroll = verticalScrollBar()->value();
    PermissionsStore &store = m_page.store();
    QWidget *content = nullptr;
    if (m_page.view() == PermView::app) {
        std::optional<QString> sel = m_page.appSel();
        if (!sel) {
            const QList<TCCAppGroup> shown = m_page.filteredApps();
            if (!shown.isEmpty())
                sel = shown.first().id;
        }
        if (sel) {
            // Among all groups: a choice hidden by the filter or the search still shows.
            for (const TCCAppGroup &g : TCCGrouping::byApp(store.entries(), true)) {
                if (g.id == *sel) {
                    content = appDetail(g);
                    break;
                }
            }
        }
        if (!content)
            content = placeholderWidget(QStringLiteral("Soldan bir uygulama seç"));
    } else {
        const std::optional<QString> sel = m_page.serviceSel();
        std::optional<TCCServiceInfo> info;
        if (sel) {
            for (const TCCServiceInfo &s : TCCGrouping::services(store.entries())) {
                if (s.id == *sel) {
                    info = s;
                    break;
                }
            }
            if (!info && TCCCatalog::byID().contains(*sel))
                info = TCCCatalog::byID().value(*sel);
        }
        if (info)
            content = serviceDetail(*info, TCCGrouping::entries(*info, store.entries(), m_page.showApple()));
        else
            content = placeholderWidget(QStringLiteral("Soldan bir izin seç"));
    }
    content->setAutoFillBackground(false);
    delete takeWidget();
    setWidget(content);
    verticalScrollBar()->setValue(scroll);
}
