#include "permissions/views/FullDiskAccessPage.h"

#include "permissions/PermissionHealth.h"
#include "permissions/PermissionsStore.h"
#include "permissions/TCCCatalog.h"
#include "permissions/views/PermissionsContent.h"
#include "permissions/views/ServiceIcon.h"
#include "permissions/views/StalePermissionCard.h"
#include "platform/PrivacySettings.h"
#include "shared/ProductName.h"
#include "ui/AdaptiveGrid.h"
#include "ui/Buttons.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/Panel.h"
#include "ui/ScrollStyle.h"
#include "ui/SimulationNote.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget *fdaOwnRow(const PermissionsStore::OwnPermission &p, const PermissionHealth &health)
{
    const TCCServiceInfo info = TCCCatalog::info(p.id);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("ownRow_") + p.id);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(12, 8, 12, 8);
    h->setSpacing(10);
    h->addWidget(new ServiceIcon(info, 26));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new KitLabel(info.title);
    title->points(12.5, QFont::Medium);
    texts->addWidget(title);
    auto *used = new KitLabel(p.usedFor);
    used->points(11).tone(KitLabel::Tone::secondary).singleLine();
    texts->addWidget(used);
    h->addLayout(texts, 1);
    h->addSpacing(6);

    const bool stale =
        (p.id == QLatin1String("kTCCServiceAccessibility") && health.accessibility() == PermHealth::stale) ||
        (p.id == QLatin1String("kTCCServiceScreenCapture") && health.screenCapture() == PermHealth::stale);
    Chip *chip;
    if (stale) {
        chip = new Chip(StalePermissionCard::chipText(), SystemColor::orange(),
                        QStringLiteral("exclamationmark.triangle"));
    } else {
        using S = PermissionsStore::OwnStatus;
        const QString label = PermissionsStore::label(p.status);
        switch (p.status) {
        case S::granted:
            chip = new Chip(label, SystemColor::green(), QStringLiteral("checkmark"));
            break;
        case S::limited:
            chip = new Chip(label, SystemColor::yellow());
            break;
        case S::denied:
        case S::notDetermined:
        default:
            chip = new Chip(label, SystemColor::secondaryLabel());
            break;
        }
    }
    chip->setObjectName(QStringLiteral("ownStatus"));
    h->addWidget(chip, 0, Qt::AlignVCenter);
    // Without a settings application the link would lead nowhere.
    if (PermissionsStore::settingsAvailable()) {
        auto *open = Buttons::plain(QString());
        open->setObjectName(QStringLiteral("openSettings"));
        open->setIcon(
            Symbols::icon(QStringLiteral("arrow.up.forward.app"), SystemColor::secondaryLabel(), 14));
        open->setToolTip(QStringLiteral("Ayarlarda aç"));
        QObject::connect(open, &QPushButton::clicked, row, [info] { PermissionsStore::openSettings(info); });
        h->addWidget(open, 0, Qt::AlignVCenter);
    }
    return row;
}

KitLabel *fdaHeading(const QString &text)
{
    auto *heading = new KitLabel(text);
    heading->points(13, QFont::DemiBold);
    return heading;
}

} // namespace

FullDiskAccessPage::FullDiskAccessPage(PermissionsContent &page, QWidget *parent)
    : QScrollArea(parent), m_page(page)
{
    setObjectName(QStringLiteral("fullDiskAccessPage"));
    ScrollStyle::setUpPage(this, Qt::ScrollBarAsNeeded);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *v = new QVBoxLayout(content);
    // Room on the right for the scroll bar, so it never lies over the panels.
    v->setContentsMargins(0, 0, 12, 0);
    v->setSpacing(Spacing::m);

    auto *prompt = new ::Panel(18);
    prompt->setObjectName(QStringLiteral("fullDiskAccessPrompt"));
    auto *row = new QHBoxLayout;
    row->setSpacing(Spacing::m);
    auto *lock = new QLabel;
    lock->setFixedWidth(32);
    lock->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lock->setPixmap(
        Symbols::pixmap(QStringLiteral("lock.shield.fill"), SystemColor::orange(), 26, devicePixelRatioF()));
    row->addWidget(lock, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *title = new KitLabel(QStringLiteral("Bu oturumda izin deposu yanıt vermiyor"));
    title->setObjectName(QStringLiteral("fullDiskAccessTitle"));
    title->points(13.5, QFont::DemiBold).wrap();
    texts->addWidget(title);
    // Shown only when the session bus has no permission store to read.
    auto *explanation = new KitLabel(QStringLiteral(
        "Linux uygulamaların kamera, mikrofon, konum ve ekran görüntüsü izinlerini masaüstünün izin "
        "deposunda "
        "(xdg-permission-store) tutar. Bu oturumda depo çalışmıyor ya da başlatılamıyor; başladığında "
        "“Yeniden Dene” listeyi okur."));
    explanation->setObjectName(QStringLiteral("fullDiskAccessExplanation"));
    explanation->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    texts->addWidget(explanation);
    texts->addSpacing(2);
    auto *buttons = new QHBoxLayout;
    // This desktop has no Full Disk Access; its own settings application shows the permissions.
    m_open =
        Buttons::prominent(PrivacySettings::application() ? QStringLiteral("İzin Ayarlarını Aç")
                                                          : QStringLiteral("Tam Disk Erişimi Ayarını Aç"));
    m_open->setObjectName(QStringLiteral("openFullDiskAccess"));
    m_retry = Buttons::standard(QStringLiteral("Yeniden Dene"));
    m_retry->setObjectName(QStringLiteral("retryButton"));
    buttons->addWidget(m_open);
    buttons->addWidget(m_retry);
    buttons->addStretch(1);
    texts->addLayout(buttons);
    row->addLayout(texts, 1);
    prompt->body()->addLayout(row);
    v->addWidget(prompt);
    if (!PermissionsStore::settingsAvailable())
        m_open->hide();
    connect(m_open, &QPushButton::clicked, this, [] { PermissionsStore::openFullDiskAccessSettings(); });
    connect(m_retry, &QPushButton::clicked, this, [this] { m_page.store().reload(); });

    v->addWidget(fdaHeading(ProductName::genitive() + QStringLiteral(" kendi izinleri")));
    v->addWidget(new SimulationNote(QStringLiteral(
        "Benzetim: Linux bu izinleri sormaz; aşağıdaki durumlar programın kendi benzetimidir.")));
    auto *own = new ::Panel(0);
    own->setObjectName(QStringLiteral("ownPermissions"));
    m_ownRows = qobject_cast<QVBoxLayout *>(own->body());
    v->addWidget(own);

    // Links to the settings' privacy panes, only where a settings application shows them; else
    // one line says that there is none.
    v->addWidget(fdaHeading(QStringLiteral("İzin sayfaları")));
    auto *noSettings = new KitLabel(QStringLiteral(
        "Bu masaüstünde uygulama izinlerini gösteren bir ayarlar uygulaması yok (GNOME Ayarlar, KDE Sistem "
        "Ayarları ya da Flatseal); izin sayfaları bu yüzden açılamaz."));
    noSettings->setObjectName(QStringLiteral("noSettingsNote"));
    noSettings->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    v->addWidget(noSettings);
    // Hidden only once it has a parent: shown before, it would flash as a window of its own.
    if (PermissionsStore::settingsAvailable())
        noSettings->hide();
    auto *tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("settingsTiles"));
    auto *grid = new AdaptiveGrid(170, Spacing::s, tiles);
    // Its height follows its width; the grid's minimum (one column) would leave a tall blank
    // below the tiles once they stand side by side.
    tiles->setMinimumHeight(1);
    for (const TCCServiceInfo &info : TCCCatalog::all()) {
        if (info.primary)
            grid->addWidget(new PermissionSettingsTile(info.id));
    }
    if (!PermissionsStore::settingsAvailable())
        tiles->hide();
    v->addWidget(tiles);
    v->addStretch(1);
    setWidget(content);
}

void FullDiskAccessPage::refresh()
{
    if (!m_ownRows)
        return;
    while (QLayoutItem *item = m_ownRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto &own = m_page.store().own();
    for (qsizetype i = 0; i < own.size(); ++i) {
        if (i >= 1)
            m_ownRows->addWidget(::Panel::rowDivider(48));
        m_ownRows->addWidget(fdaOwnRow(own.at(i), m_page.health()));
    }
}

PermissionSettingsTile::PermissionSettingsTile(const QString &serviceID, QWidget *parent)
    : QWidget(parent), m_serviceID(serviceID)
{
    const TCCServiceInfo info = TCCCatalog::info(serviceID);
    setObjectName(QStringLiteral("settingsTile_") + serviceID);
    setToolTip(info.why);
    setCursor(Qt::PointingHandCursor);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(10, 7, 10, 7);
    h->setSpacing(8);
    h->addWidget(new ServiceIcon(info, 22));
    auto *title = new KitLabel(info.title);
    title->singleLine();
    h->addWidget(title, 1);
    auto *arrow = new QLabel;
    arrow->setPixmap(Symbols::pixmap(QStringLiteral("arrow.up.forward"), SystemColor::tertiaryLabel(), 9.5,
                                     devicePixelRatioF()));
    h->addWidget(arrow);
    // Clicks anywhere on the tile, the gaps included, reach the tile.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PermissionSettingsTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 8, 8);
    p.fillPath(shape, SystemColor::secondaryBackground());
    p.setPen(QPen(SystemColor::withOpacity(SystemColor::separator(), 0.6), 1));
    p.drawPath(shape);
}

void PermissionSettingsTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        PermissionsStore::openSettings(TCCCatalog::info(m_serviceID));
    QWidget::mouseReleaseEvent(event);
}
