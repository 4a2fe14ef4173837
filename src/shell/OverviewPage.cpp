#include "shell/OverviewPage.h"

#include "app/Accessibility.h"
#include "platform/AccessibilityTrust.h"
#include "app/AppState.h"
#include "app/AppVersion.h"
#include "app/LoginItem.h"
#include "app/ModuleDescriptor.h"
#include "app/ShortcutStore.h"
#include "platform/Defaults.h"
#include "shell/ModuleList.h"
#include "shell/ModuleTile.h"
#include "taskmanager/CPUScale.h"
#include "taskmanager/TaskManagerPrefs.h"
#include "ui/AdaptiveGrid.h"
#include "ui/AppIconView.h"
#include "ui/Buttons.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/PageHeader.h"
#include "ui/Panel.h"
#include "ui/PopUpButton.h"
#include "ui/ScrollStyle.h"
#include "ui/StatRow.h"
#include "ui/StatTile.h"
#include "ui/SwitchToggle.h"
#include "ui/SystemColor.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

int overviewReadyCount()
{
    int r = 0;
    for (const ModuleDescriptor &m : ModuleList::all())
        r += m.ready ? 1 : 0;
    return r;
}

QWidget *overviewSectionHeading(const QString &text)
{
    auto *label = new KitLabel(text);
    label->points(15, QFont::DemiBold);
    return label;
}

QWidget *overviewDivider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, SystemColor::separator());
    line->setPalette(pal);
    return line;
}

// A settings row of the overview: title and detail on the left, a control at the trailing edge.
QWidget *overviewRow(const QString &title, const QString &detail, QWidget *control)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *t = new KitLabel(title);
    t->points(13);
    auto *d = new KitLabel(detail);
    d->points(11).tone(KitLabel::Tone::secondary).wrap();
    texts->addWidget(t);
    texts->addWidget(d);
    h->addLayout(texts, 1);
    h->addSpacing(12);
    h->addWidget(control, 0, Qt::AlignVCenter);
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return row;
}

} // namespace

OverviewPage::OverviewPage(AppState &state, ShortcutStore *shortcuts, QWidget *parent)
    : QScrollArea(parent), m_state(&state), m_shortcutStore(shortcuts ? shortcuts : &state.shortcuts())
{
    setObjectName(QStringLiteral("overviewPage"));
    ScrollStyle::setUpPage(this, Qt::ScrollBarAsNeeded);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("overviewBody"));
    body->setAutoFillBackground(false);
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(32, 16, 32, 24);
    v->setSpacing(24);

    // Header.
    auto *icon = new AppIconView(46);
    icon->setShadow(QColor(0, 0, 0, int(255 * 0.16)), 3, QPointF(0, 1.5));
    icon->setFrameSize(42);
    QList<QWidget *> chips{
        new Chip(QStringLiteral("Çalışıyor"), SystemColor::green(), QStringLiteral("circle.fill")),
        new Chip(QStringLiteral("Sürüm ") + appVersion(), SystemColor::secondaryLabel(),
                 QStringLiteral("shippingbox")),
    };
    chips[0]->setObjectName(QStringLiteral("runningChip"));
    chips[1]->setObjectName(QStringLiteral("versionChip"));
    m_header = new PageHeader(QStringLiteral("Tessaran"), QStringLiteral("Windows alışkanlıkların, Linux'ta."),
                              icon, chips, nullptr);
    v->addWidget(m_header);

    // Statistics.
    auto *stats = new StatRow;
    stats->setObjectName(QStringLiteral("overviewStats"));
    m_openModules =
        new StatTile(QStringLiteral("Açık modül"), openModulesValue(state), modulesOnTheWayText());
    m_openModules->setObjectName(QStringLiteral("statOpenModules"));
    auto *energy = new StatTile(QStringLiteral("Arka plan enerjisi"), QStringLiteral("Çok düşük"),
                                QStringLiteral("Boşta işlemci ≈ %0"));
    energy->setObjectName(QStringLiteral("statEnergy"));
    m_shortcuts =
        new StatTile(QStringLiteral("Etkin kısayol"), QString(), QStringLiteral("Her uygulamada çalışır"));
    m_shortcuts->setObjectName(QStringLiteral("statShortcuts"));
    stats->addTile(m_openModules);
    stats->addTile(energy);
    stats->addTile(m_shortcuts);
    v->addWidget(stats);

    // Modules: the ready ones first, then those on the way, each in catalog order.
    auto *modules = new QVBoxLayout;
    modules->setSpacing(12);
    modules->addWidget(overviewSectionHeading(QStringLiteral("Modüller")));
    auto *gridHost = new QWidget;
    gridHost->setObjectName(QStringLiteral("moduleGrid"));
    auto *grid = new AdaptiveGrid(220, 16, gridHost);
    // Its height is the one for its width; its minimum (one column, every tile under the other)
    // made the page twice as tall as its content, a blank area below the settings.
    gridHost->setMinimumSize(1, 1);
    for (bool ready : {true, false})
        for (const ModuleDescriptor &m : ModuleList::all())
            if (m.ready == ready) {
                auto *tile = new ModuleTile(m, state);
                m_tiles.append(tile);
                grid->addWidget(tile);
            }
    modules->addWidget(gridHost);
    v->addLayout(modules);

    // Settings: built when the page first shows (see showEvent).
    m_settings = new QVBoxLayout;
    m_settings->setSpacing(12);
    v->addLayout(m_settings);
    v->addStretch(1);
    setWidget(body);

    connect(&state, &AppState::enabledChanged, this, &OverviewPage::refreshStats);
    connect(m_shortcutStore.data(), &ShortcutStore::customChanged, this, &OverviewPage::refreshStats);
    connect(m_shortcutStore.data(), &ShortcutStore::unavailableChanged, this, &OverviewPage::refreshStats);
    refreshStats();
}

QString OverviewPage::openModulesValue(const AppState &state)
{
    int n = 0;
    for (const ModuleDescriptor &m : ModuleList::all())
        if (m.ready && state.isEnabled(m.id))
            ++n;
    return QString::number(n) + QStringLiteral(" / ") + QString::number(overviewReadyCount());
}

QString OverviewPage::modulesOnTheWayText()
{
    return QString::number(ModuleList::all().size() - overviewReadyCount()) + QStringLiteral(" modül yolda");
}

QWidget *OverviewPage::buildSettings()
{
    auto *panel = new ::Panel(18); // not QFrame::Panel
    panel->setObjectName(QStringLiteral("overviewSettings"));
    panel->body()->setSpacing(12);

    m_login = new SwitchToggle;
    m_login->setObjectName(QStringLiteral("loginSwitch"));
    m_login->setAccessibleName(QStringLiteral("Oturum açılınca başlat"));
    m_login->setChecked(LoginItem::isEnabled());
    connect(m_login, &SwitchToggle::clicked, this, [this](bool on) {
        // The switch shows what the system reports; a refusal springs it back.
        if (LoginItem::set(on))
            m_login->setChecked(LoginItem::isEnabled());
        else
            m_login->setChecked(!on);
    });
    panel->addWidget(overviewRow(QStringLiteral("Oturum açılınca başlat"),
                                 QStringLiteral("Tessaran sistem tepsisinde sessizce çalışır."), m_login));
    panel->addWidget(overviewDivider());

    m_cpuScale = new PopUpButton;
    m_cpuScale->setObjectName(QStringLiteral("cpuScalePicker"));
    m_cpuScale->setAccessibleName(QStringLiteral("İşlemci yüzdesi"));
    m_cpuScale->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (CPUScale scale : CPUScales::allCases())
        m_cpuScale->addItem(CPUScales::title(scale), CPUScales::rawValue(scale));
    m_cpuScale->setCurrentIndex(int(CPUScales::allCases().indexOf(CPUScales::stored(Defaults::standard()))));
    connect(m_cpuScale, &QComboBox::activated, this, [this](int index) {
        TaskManagerPrefs::cpuScale.write(Defaults::standard(),
                                          CPUScales::allCases().value(index, CPUScale::total));
    });
    panel->addWidget(overviewRow(
        QStringLiteral("İşlemci yüzdesi"),
        QStringLiteral("Windows usulü toplam işlemciye göre (en çok %100); ya da top gibi çekirdek başına."),
        m_cpuScale));
    panel->addWidget(overviewDivider());

    auto *accessControl = new QWidget;
    auto *ah = new QHBoxLayout(accessControl);
    ah->setContentsMargins(0, 0, 0, 0);
    m_granted = new Chip(QStringLiteral("Verildi"), SystemColor::green(), QStringLiteral("checkmark"));
    m_granted->setObjectName(QStringLiteral("accessibilityGranted"));
    m_grant = Buttons::standard(QStringLiteral("İzin ver"));
    m_grant->setObjectName(QStringLiteral("accessibilityGrant"));
    connect(m_grant, &QPushButton::clicked, this, [] {
        Accessibility::prompt();
        Accessibility::openSettings();
    });
    // X11 asks for no such permission: the row says so rather than claiming one was given.
    m_notNeeded = new Chip(QStringLiteral("Gerekmiyor"), SystemColor::secondaryLabel());
    m_notNeeded->setObjectName(QStringLiteral("accessibilityNotNeeded"));
    ah->addWidget(m_granted);
    ah->addWidget(m_grant);
    ah->addWidget(m_notNeeded);
    panel->addWidget(overviewRow(
        QStringLiteral("Erişilebilirlik izni"),
        AccessibilityTrust::permissionExists()
            ? QStringLiteral("Pencere yaslama, Alt-Tab ve Kapat Tuşuyla Çık için gerekli.")
            : QStringLiteral("Bu masaüstü (X11) pencere denetimi ve tuş gönderme için ayrıca izin istemez."),
        accessControl));
    refreshAccessibility();
    return panel;
}

void OverviewPage::addSettings()
{
    if (m_login)
        return;
    QWidget *heading = overviewSectionHeading(QStringLiteral("Ayarlar"));
    QWidget *panel = buildSettings();
    m_settings->addWidget(heading);
    m_settings->addWidget(panel);
    // Shown and laid out now, not at the next turn as a layout would: this turn may be the last
    // before the window's first paint.
    heading->show();
    panel->show();
    if (QLayout *page = widget()->layout())
        page->activate();
}

void OverviewPage::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    if (!m_login) {
        // The settings are not needed to put a starting window on the screen: shown with its
        // window, the page builds them once the window was asked for, which is still before the
        // window's first paint (the exposure comes after this posted call). In a window already
        // on screen they are built at once, so no frame goes without them.
        const QWindow *handle = window()->windowHandle();
        if (handle && handle->isExposed())
            addSettings();
        else
            QMetaObject::invokeMethod(this, &OverviewPage::addSettings, Qt::QueuedConnection);
        return;
    }
    // Read again each time the page comes on screen; neither is watched in between.
    m_login->setChecked(LoginItem::isEnabled());
    refreshAccessibility();
}

void OverviewPage::refreshStats()
{
    if (!m_state)
        return;
    m_openModules->setValue(openModulesValue(*m_state));
    if (m_shortcutStore) {
        // Only the keys held: one the system refused (another program has it) works nowhere.
        int held = 0;
        const QMap<QString, Shortcut> active = m_shortcutStore->activeShortcuts();
        for (auto it = active.cbegin(); it != active.cend(); ++it)
            held += m_shortcutStore->unavailable().contains(it.key()) ? 0 : 1;
        m_shortcuts->setValue(QString::number(held));
    }
}

void OverviewPage::refreshAccessibility()
{
    const bool asked = AccessibilityTrust::permissionExists();
    const bool trusted = Accessibility::isTrusted();
    m_granted->setVisible(asked && trusted);
    m_grant->setVisible(asked && !trusted);
    m_notNeeded->setVisible(!asked);
}
