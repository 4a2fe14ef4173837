#include "snapping/views/SnapContent.h"

#include "app/ModuleIds.h"
#include "app/ShortcutStore.h"
#include "permissions/PermissionHealth.h"
#include "permissions/views/AccessibilityPermissionCard.h"
#include "platform/AlertChoices.h"
#include "platform/Dialogs.h"
#include "platform/Workspace.h"
#include "shared/ProductName.h"
#include "snapping/SnapConflicts.h"
#include "snapping/SnapService.h"
#include "snapping/SnapTexts.h"
#include "snapping/views/SnapTile.h"
#include "ui/AdaptiveGrid.h"
#include "ui/Buttons.h"
#include "ui/ConflictNotice.h"
#include "ui/KitLabel.h"
#include "ui/RunningAppsWatcher.h"
#include "ui/ScrollStyle.h"
#include "ui/SettingRow.h"
#include "ui/SimulatedDesktopNotice.h"
#include "ui/Spacing.h"
#include "ui/SwitchToggle.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *snapSymbol(const QString &symbol, const QColor &color, qreal points, QWidget *context)
{
    auto *label = new QLabel;
    label->setPixmap(Symbols::pixmap(symbol, color, points, context->devicePixelRatioF()));
    return label;
}

// A symbol and a text side by side (the page's footnotes and messages).
QWidget *snapLabelRow(const QString &symbol, KitLabel *text, QWidget *context)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    h->addWidget(snapSymbol(symbol, SystemColor::secondaryLabel(), 12, context), 0, Qt::AlignTop);
    h->addWidget(text, 1);
    return row;
}

} // namespace

EdgeTilingNotice::EdgeTilingNotice(SnapService &snap, Workspace &workspace, QWidget *parent)
    : Panel(18, parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("edgeTilingNotice"));
    auto *row = new QHBoxLayout;
    row->setSpacing(Spacing::m);
    auto *image =
        snapSymbol(QStringLiteral("exclamationmark.triangle.fill"), SystemColor::yellow(), 20, this);
    image->setFixedWidth(28);
    image->setAlignment(Qt::AlignCenter);
    row->addWidget(image);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title = new KitLabel(QString());
    m_title->points(13, QFont::DemiBold).wrap();
    m_explanation = new KitLabel(QString());
    m_explanation->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    m_explanation->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_title);
    texts->addWidget(m_explanation);
    row->addLayout(texts, 1);
    row->addSpacing(Spacing::s);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    m_open = Buttons::prominent(QStringLiteral("Ayarlarda Aç"));
    m_open->setObjectName(QStringLiteral("openTilingSettings"));
    m_turnOff = Buttons::standard(ProductName::possessiveOwn() + QStringLiteral(" Kapat"));
    m_turnOff->setObjectName(QStringLiteral("turnOffDragToEdge"));
    buttons->addWidget(m_open, 0, Qt::AlignRight);
    buttons->addWidget(m_turnOff, 0, Qt::AlignRight);
    row->addLayout(buttons);
    row->setAlignment(buttons, Qt::AlignVCenter);
    body()->addLayout(row);
    connect(m_open, &QPushButton::clicked, this, &EdgeTilingNotice::openSettings);
    connect(m_turnOff, &QPushButton::clicked, this, [&snap] { snap.setDragToEdge(false); });
}

void EdgeTilingNotice::openSettings()
{
    if (!m_settingsProgram.isEmpty())
        m_workspace.launch(m_settingsProgram);
    else if (!m_settingsFile.isEmpty())
        m_workspace.open({m_settingsFile}, QString(), {});
}

void EdgeTilingNotice::setCompetitor(const SystemTiling::Competitor &competitor)
{
    m_title->setText(competitor.title);
    m_explanation->setText(competitor.explanation);
    m_settingsProgram = competitor.settingsProgram;
    m_settingsFile = competitor.settingsFile;
    // Only where the setting can be reached from here.
    m_open->setVisible(!m_settingsProgram.isEmpty() || !m_settingsFile.isEmpty());
}

QString EdgeTilingNotice::titleText() const
{
    return m_title->text();
}

QString EdgeTilingNotice::explanationText() const
{
    return m_explanation->text();
}

void EdgeTilingNotice::resizeEvent(QResizeEvent *event)
{
    Panel::resizeEvent(event);
    // As tall as the wrapped explanation needs at this width: the page column would otherwise
    // keep the notice at its one-width guess and cut the text at top and bottom.
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > 0 && needed != minimumHeight())
        setMinimumHeight(needed);
}

SnapContent::SnapContent(SnapService &snap, ShortcutStore &shortcuts, Dialogs &dialogs,
                         PermissionHealth &health, Workspace &workspace, Desktop &desktop,
                         ProcessTable &processes, QWidget *parent)
    : QWidget(parent), m_snap(snap), m_shortcuts(shortcuts), m_dialogs(dialogs),
      m_systemTiling(SystemTiling::competitor())
{
    setObjectName(ModuleIds::snap);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("snapScroll"));
    QVBoxLayout *stack = ScrollStyle::addPageColumn(this, m_scroll);

    m_conflictNotice = new ConflictNotice({}, conflictWhat);
    m_conflictNotice->hide();
    stack->addWidget(m_conflictNotice);
    stack->addWidget(new SimulatedDesktopNotice);
    m_edgeTilingNotice = new EdgeTilingNotice(snap, workspace);
    stack->addWidget(m_edgeTilingNotice);
    stack->addWidget(new AccessibilityPermissionCard(
        QStringLiteral(
            "Başka uygulamaların pencerelerini taşımak için bu izin gerekiyor. İzin verilene kadar "
            "modül hiçbir pencereyi taşımaz."),
        health));

    // The drag panel.
    auto *dragPanel = new Panel;
    dragPanel->setObjectName(QStringLiteral("dragPanel"));
    auto *dragStack = new QWidget;
    auto *dragColumn = new QVBoxLayout(dragStack);
    dragColumn->setContentsMargins(0, 0, 0, 0);
    dragColumn->setSpacing(Spacing::s + 4);
    m_dragSwitch = new SwitchToggle;
    m_dragSwitch->setObjectName(QStringLiteral("dragToEdgeSwitch"));
    m_dragSwitch->setCheckable(true);
    m_dragSwitch->setChecked(snap.dragToEdge());
    dragColumn->addWidget(new SettingRow(
        SnapTexts::dragToEdge(),
        QStringLiteral("Pencereyi ekran kenarına sürükle: sol/sağ kenar yarım, köşe çeyrek, üst kenar büyüt. "
                       "Bırakmadan önce yeri gösterilir."),
        m_dragSwitch));
    dragColumn->addWidget(Panel::rowDivider(0));
    auto *cycleRow = new QHBoxLayout;
    cycleRow->setSpacing(Spacing::s + 2);
    cycleRow->addWidget(
        snapSymbol(QStringLiteral("arrow.triangle.2.circlepath"), SystemColor::secondaryLabel(), 13, this));
    auto *cycleHint = new KitLabel(
        QStringLiteral("Aynı kısayola art arda basınca boyut değişir: yarım → üçte iki → üçte bir."));
    cycleHint->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    cycleRow->addWidget(cycleHint, 1);
    cycleRow->addSpacing(Spacing::s);
    m_reset = Buttons::standard(QStringLiteral("Tüm Kısayolları Sıfırla…"));
    m_reset->setObjectName(QStringLiteral("resetShortcuts"));
    cycleRow->addWidget(m_reset);
    dragColumn->addLayout(cycleRow);
    dragPanel->addWidget(dragStack);
    stack->addWidget(dragPanel);

    // One section per group.
    for (SnapActions::Group group : SnapActions::allGroups()) {
        auto *section = new QWidget;
        section->setObjectName(QStringLiteral("section.") + SnapActions::rawValue(group));
        auto *column = new QVBoxLayout(section);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(Spacing::s + 2);
        auto *heading = new KitLabel(SnapActions::rawValue(group));
        heading->setObjectName(QStringLiteral("heading"));
        heading->points(13, QFont::DemiBold).tone(KitLabel::Tone::secondary);
        column->addWidget(heading);
        auto *gridHost = new QWidget;
        gridHost->setObjectName(QStringLiteral("grid"));
        auto *grid = new AdaptiveGrid(128, Spacing::m, gridHost);
        grid->setFillsRows(true);
        for (SnapAction action : SnapActions::allCases()) {
            if (SnapActions::group(action) != group)
                continue;
            auto *tile = new SnapTile(
                action, m_shortcuts.conflicts(SnapActions::shortcutID(action)),
                [this, action] { m_snap.perform(action); }, m_shortcuts);
            m_tiles.append(tile);
            grid->addWidget(tile);
        }
        column->addWidget(gridHost);
        stack->addWidget(section);
    }

    m_message = new KitLabel;
    m_message->setObjectName(QStringLiteral("lastMessage"));
    m_message->points(12).tone(KitLabel::Tone::secondary).wrap();
    m_message->setTextFormat(Qt::PlainText);
    m_messageRow = snapLabelRow(QStringLiteral("info.circle"), m_message, this);
    stack->addWidget(m_messageRow);
    auto *foot =
        new KitLabel(QStringLiteral("Kısayolu değiştirmek için rozete tıklayın. Kısayollar her uygulamada "
                                    "öndeki pencereyi taşır; karoya tıklamak son kullandığınız pencereye "
                                    "uygular."));
    foot->setObjectName(QStringLiteral("footHint"));
    foot->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    stack->addWidget(snapLabelRow(QStringLiteral("keyboard"), foot, this));
    stack->addStretch(1);

    connect(m_dragSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        if (m_snap.dragToEdge() != on)
            m_snap.setDragToEdge(on);
    });
    connect(&m_snap, &SnapService::dragToEdgeChanged, this, [this](bool on) {
        if (m_dragSwitch->isChecked() != on)
            m_dragSwitch->setChecked(on);
        refreshNotices();
    });
    connect(&m_snap, &SnapService::lastMessageChanged, this, &SnapContent::refreshMessage);
    connect(m_reset, &QPushButton::clicked, this, &SnapContent::confirmReset);
    connect(&m_shortcuts, &ShortcutStore::customChanged, this, &SnapContent::refreshShortcuts);
    connect(&m_shortcuts, &ShortcutStore::unavailableChanged, this, &SnapContent::refreshShortcuts);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState appState) {
        if (appState == Qt::ApplicationActive && isVisible())
            refreshOnActivate();
    });
    new RunningAppsWatcher(m_scroll, desktop, processes, SnapConflicts::knownApps(),
                           [this](const QStringList &names) {
                               m_conflicts = names;
                               refreshNotices();
                           });
    refreshShortcuts();
    refreshNotices();
    refreshMessage();
}

SnapTile *SnapContent::tile(SnapAction action) const
{
    for (SnapTile *t : m_tiles) {
        if (t->action() == action)
            return t;
    }
    return nullptr;
}

void SnapContent::refreshShortcuts()
{
    for (SnapTile *t : std::as_const(m_tiles))
        t->setConflicts(m_shortcuts.conflicts(SnapActions::shortcutID(t->action())));
    m_reset->setEnabled(m_shortcuts.hasCustom(QStringLiteral("snap.")));
}

void SnapContent::refreshNotices()
{
    m_conflictNotice->setApps(m_conflicts);
    m_conflictNotice->setVisible(!m_conflicts.isEmpty());
    if (m_systemTiling)
        m_edgeTilingNotice->setCompetitor(*m_systemTiling);
    m_edgeTilingNotice->setVisible(m_snap.dragToEdge() && m_systemTiling.has_value());
}

void SnapContent::refreshMessage()
{
    const std::optional<QString> &message = m_snap.lastMessage();
    m_message->setText(message.value_or(QString()));
    m_messageRow->setVisible(message.has_value());
}

namespace {

using ScResetAnswer = SnapContent::ResetAnswer;
constexpr AlertChoice<ScResetAnswer> scResetButtons[] = {
    {ScResetAnswer::cancel, "Vazgeç"},
    {ScResetAnswer::reset, "Sıfırla"},
};

} // namespace

void SnapContent::confirmReset()
{
    Dialogs::Alert alert;
    alert.messageText = QStringLiteral("Yaslama kısayolları varsayılana dönsün mü?");
    alert.informativeText =
        QStringLiteral("Değiştirdiğiniz ya da kaldırdığınız bütün yaslama kısayolları ilk hâline döner.");
    if (AlertChoices::ask(m_dialogs, alert, scResetButtons, ScResetAnswer::cancel) == ScResetAnswer::reset)
        m_shortcuts.reset(QStringLiteral("snap."));
}

void SnapContent::refreshOnAppear()
{
    m_systemTiling = SystemTiling::competitor();
    refreshNotices();
}

void SnapContent::refreshOnActivate()
{
    m_systemTiling = SystemTiling::competitor();
    m_snap.updateDragMonitor();
    refreshNotices();
}

void SnapContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshOnAppear();
}
