#include "mouse/views/MouseContent.h"

#include "app/Accessibility.h"
#include "app/ModuleIds.h"
#include "mouse/MousePageModel.h"
#include "mouse/MouseService.h"
#include "mouse/views/DeviceCard.h"
#include "permissions/PermissionHealth.h"
#include "permissions/views/AccessibilityPermissionCard.h"
#include "platform/PointerDevices.h"
#include "platform/PrivacyAccess.h"
#include "ui/ConflictNotice.h"
#include "ui/KitLabel.h"
#include "ui/Panel.h"
#include "ui/PermissionCard.h"
#include "ui/RunningAppsWatcher.h"
#include "ui/ScrollStyle.h"
#include "ui/SimulationNote.h"
#include "ui/Spacing.h"
#include "ui/StatRow.h"
#include "ui/StatTile.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QLabel *mouseSymbol(const QString &symbol, qreal points, QWidget *context)
{
    auto *label = new QLabel;
    label->setPixmap(Symbols::pixmap(symbol, SystemColor::secondaryLabel(), points, context->devicePixelRatioF()));
    return label;
}

} // namespace

MouseContent::MouseContent(MouseService &service, std::function<void()> applyState, PermissionHealth &health,
                           Desktop &desktop, ProcessTable &processes, QWidget *parent)
    : QWidget(parent), m_service(service), m_applyState(std::move(applyState)),
      m_trusted(Accessibility::isTrusted()), m_inputMonitoring(MouseService::inputMonitoringGranted())
{
    setObjectName(ModuleIds::mouse);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("mouseScroll"));
    ScrollStyle::PageColumn column;
    column.vertical = Qt::ScrollBarAsNeeded;
    QVBoxLayout *stack = ScrollStyle::addPageColumn(this, m_scroll, column);

    auto *simulation = new SimulationNote(MousePageModel::simulationText(m_service.pointerReal()));
    simulation->setObjectName(QStringLiteral("simulationNote"));
    stack->addWidget(simulation);

    m_conflictNotice = new ConflictNotice({}, QStringLiteral("Kaydırma yönü ve hız ayarları"));
    m_conflictNotice->setObjectName(QStringLiteral("conflictNotice"));
    m_conflictNotice->hide();
    stack->addWidget(m_conflictNotice);

    stack->addWidget(new AccessibilityPermissionCard(
        QStringLiteral(
            "Kaydırma ve yan tuş olaylarını dönüştürmek için bu izin gerekiyor. İzin verilene kadar "
            "modül hiçbir olayı dinlemez."),
        health));

    m_inputCard = new PermissionCard(
        QStringLiteral("Girdi İzleme"),
        QStringLiteral("Birden çok fare bağlıysa olayın hangisinden geldiğini ayırt etmek için. İzin yoksa ayarlar "
                       "türe göre (fare / trackpad) uygulanır."),
        QStringLiteral("İzin Ver"), true, [] {
            MouseService::requestInputMonitoring();
            MouseService::openInputMonitoringSettings();
        });
    m_inputCard->setObjectName(QStringLiteral("inputMonitoringCard"));
    stack->addWidget(m_inputCard);

    auto *status = new StatRow;
    m_transformTile = new StatTile(QStringLiteral("Olay dönüşümü"), {}, QString());
    m_deviceTile = new StatTile(QStringLiteral("Bağlı cihaz"), {}, QString());
    m_attributionTile = new StatTile(QStringLiteral("Ayırt etme"), {}, QString());
    m_transformTile->setObjectName(QStringLiteral("transformTile"));
    m_deviceTile->setObjectName(QStringLiteral("deviceTile"));
    m_attributionTile->setObjectName(QStringLiteral("attributionTile"));
    status->addTile(m_transformTile);
    status->addTile(m_deviceTile);
    status->addTile(m_attributionTile);
    stack->addWidget(status);

    stack->addSpacing(Spacing::xs);
    auto *heading = new KitLabel(QStringLiteral("Cihazlar"));
    heading->setObjectName(QStringLiteral("devicesHeading"));
    heading->points(15, QFont::DemiBold);
    stack->addWidget(heading);

    m_empty = new Panel;
    m_empty->setObjectName(QStringLiteral("noDevicePanel"));
    auto *emptyBox = new QWidget;
    auto *emptyRow = new QHBoxLayout(emptyBox);
    emptyRow->setContentsMargins(0, 0, 0, 0);
    emptyRow->setSpacing(Spacing::s + 4);
    emptyRow->addStretch(1);
    emptyRow->addWidget(mouseSymbol(QStringLiteral("computermouse"), 18, this));
    m_emptyText = new KitLabel;
    m_emptyText->setObjectName(QStringLiteral("noDeviceText"));
    m_emptyText->tone(KitLabel::Tone::secondary).wrap();
    // A wrapping label between two stretches gets the narrow width of its own hint: it takes the
    // panel's width instead, and its text stays centred beside the symbol.
    m_emptyText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    emptyRow->addWidget(m_emptyText);
    emptyRow->addStretch(1);
    static_cast<Panel *>(m_empty)->addWidget(emptyBox);
    stack->addWidget(m_empty);

    auto *cards = new QWidget;
    cards->setObjectName(QStringLiteral("deviceCards"));
    m_cardList = new QVBoxLayout(cards);
    m_cardList->setContentsMargins(0, 0, 0, 0);
    m_cardList->setSpacing(Spacing::m);
    stack->addWidget(cards);

    auto *noteRow = new QHBoxLayout;
    noteRow->setSpacing(6);
    noteRow->addWidget(mouseSymbol(QStringLiteral("info.circle"), 11.5, this), 0, Qt::AlignTop);
    auto *note = new KitLabel(QStringLiteral(
        "Ayarlar cihaz modeline kaydedilir; fare yeniden takılınca da geçerlidir. Modül kapanınca imleç ayarları ilk "
        "hâline döner."));
    note->setObjectName(QStringLiteral("closingNote"));
    note->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    noteRow->addWidget(note, 1);
    stack->addLayout(noteRow);
    stack->addStretch(1);

    new RunningAppsWatcher(m_scroll, desktop, processes, MouseService::conflictingApps(),
                           [this](const QStringList &names) { setConflicts(names); });
    connect(&m_service, &MouseService::devicesChanged, this, &MouseContent::rebuildCards);
    connect(&m_service, &MouseService::stateChanged, this, &MouseContent::refreshStatus);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            onAppActive();
    });
    rebuildCards();
    refreshStatus();
}

MouseContent::~MouseContent()
{
    if (m_watching)
        m_service.setWatchingPage(false);
}

void MouseContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_watching) {
        m_watching = true;
        m_service.setWatchingPage(true);
    }
}

void MouseContent::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_watching) {
        m_watching = false;
        m_service.setWatchingPage(false);
    }
}

void MouseContent::onAppActive()
{
    m_trusted = Accessibility::isTrusted();
    m_inputMonitoring = MouseService::inputMonitoringGranted();
    setEmptyText(emptyText());
    refreshStatus();
    if (m_applyState)
        m_applyState();
}

void MouseContent::setConflicts(const QStringList &names)
{
    m_conflicts = names;
    m_conflictNotice->setApps(names);
    m_conflictNotice->setVisible(!names.isEmpty());
}

void MouseContent::refreshStatus()
{
    // A permission this system does not have is never asked for.
    m_inputCard->setVisible(PrivacyAccess::listenEventPermissionExists() &&
                            MousePageModel::showsInputMonitoringCard(m_trusted, m_inputMonitoring));
    const auto show = [](StatTile *tile, const MousePageModel::Tile &text) {
        tile->setValue(text.value);
        tile->setDetail(text.detail);
    };
    show(m_transformTile, MousePageModel::transformTile(m_service.tapActive(), m_trusted));
    show(m_deviceTile, MousePageModel::deviceTile(m_service.devices()));
    show(m_attributionTile, MousePageModel::attributionTile(m_service.perDeviceAttribution()));
}

QList<DeviceCard *> MouseContent::cards() const
{
    QList<DeviceCard *> list;
    for (int i = 0; i < m_cardList->count(); ++i)
        if (auto *card = qobject_cast<DeviceCard *>(m_cardList->itemAt(i)->widget()))
            list << card;
    return list;
}

void MouseContent::rebuildCards()
{
    // Cards are kept by identity (key and location), so a card that stays keeps its controls.
    QHash<QString, DeviceCard *> old;
    while (QLayoutItem *item = m_cardList->takeAt(0)) {
        if (auto *card = qobject_cast<DeviceCard *>(item->widget()))
            old.insert(card->objectName(), card);
        delete item;
    }
    for (const PointingDeviceInfo &device : m_service.devices()) {
        const QString name = QStringLiteral("deviceCard.") + MousePageModel::cardIdentity(device);
        DeviceCard *card = old.take(name);
        if (!card || !(card->device() == device)) {
            if (card) {
                card->hide();
                card->deleteLater();
            }
            card = new DeviceCard(device, m_service);
        }
        m_cardList->addWidget(card);
    }
    for (DeviceCard *gone : std::as_const(old)) {
        gone->hide();
        gone->deleteLater();
    }
    m_empty->setVisible(m_service.devices().isEmpty());
    setEmptyText(emptyText());
    refreshStatus();
}

QString MouseContent::emptyText() const
{
    // The session's own list is the whole truth; the kernel's is named only beside the simulation.
    if (m_service.devicesReal())
        return MousePageModel::noDeviceText({});
    return MousePageModel::noDeviceText(PointerDevices::connected());
}

void MouseContent::setEmptyText(const QString &text)
{
    m_emptyText->setText(text);
    // As wide as the text on one line, up to what keeps the panel fitting the narrowest page; a
    // longer text wraps within that.
    const int oneLine = m_emptyText->fontMetrics().horizontalAdvance(text) + 2;
    m_emptyText->setMinimumWidth(std::min(oneLine, 440));
}
