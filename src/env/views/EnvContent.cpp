#include "env/views/EnvContent.h"

#include "env/EnvStore.h"
#include "env/views/CurrentEnvPanel.h"
#include "env/views/EnvSystemTab.h"
#include "env/views/EnvUserTab.h"
#include "env/views/PathEditorSheet.h"
#include "env/views/VarEditorSheet.h"
#include "platform/Dialogs.h"
#include "ui/Buttons.h"
#include "ui/KitPaint.h"
#include "ui/ScrollStyle.h"
#include "ui/Spacing.h"
#include "ui/StatRow.h"
#include "ui/StatTile.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QScrollArea *envScrolled(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollStyle::apply(scroll);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

EnvContent::EnvContent(EnvStore &store, const SdkPanelFactory &sdkPanel, QWidget *parent)
    : QWidget(parent), m_store(store), m_tab(EnvTabRequest::initialTab()),
      m_pathEditorOnShow(EnvTabRequest::openPathEditor())
{
    setObjectName(QStringLiteral("envContent"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(Spacing::m);

    auto *stats = new StatRow(this);
    m_varsTile = new StatTile(QStringLiteral("Kullanıcı değişkeni"), QString(),
                              QStringLiteral("~/.config/tessaran/env.sh"));
    m_pathTile =
        new StatTile(QStringLiteral("PATH girişi"), QString(), QStringLiteral("Sistem PATH'inin önünde"));
    m_shellTile = new StatTile(QStringLiteral("Kabuk"), QString(), QString());
    stats->addTile(m_varsTile);
    stats->addTile(m_pathTile);
    stats->addTile(m_shellTile);
    stack->addWidget(stats);
    m_stats = stats;

    auto *header = new QHBoxLayout;
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("envTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    for (EnvTab tab : EnvTabs::all())
        m_tabs->addTab(EnvTabs::title(tab));
    header->addWidget(m_tabs);
    header->addStretch(1);
    m_eye = new QToolButton(this);
    m_eye->setObjectName(QStringLiteral("envEye"));
    m_eye->setAutoRaise(true);
    header->addWidget(m_eye);
    auto *exchange = new QToolButton(this);
    exchange->setObjectName(QStringLiteral("envExchange"));
    exchange->setText(QStringLiteral("İçe/Dışa Aktar"));
    exchange->setToolTip(QStringLiteral("İçe/Dışa Aktar (.env)"));
    Buttons::setSymbol(exchange, QStringLiteral("square.and.arrow.up.on.square"), SystemColor::label(), 14);
    exchange->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exchange->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(exchange);
    menu->addAction(QStringLiteral("İçe Aktar (.env)…"), &m_store, [this] { m_store.importDotEnv(); });
    menu->addAction(QStringLiteral("Dışa Aktar (.env)…"), &m_store, [this] { m_store.exportDotEnv(); });
    exchange->setMenu(menu);
    header->addWidget(exchange);
    stack->addLayout(header);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("envDryRunNotice"));
    m_notice->setWordWrap(true);
    QFont noticeFont = m_notice->font();
    noticeFont.setPointSizeF(KitPaint::font(11).pointSizeF());
    m_notice->setFont(noticeFont);
    QPalette orange = m_notice->palette();
    orange.setColor(QPalette::WindowText, SystemColor::orange());
    m_notice->setPalette(orange);
    m_notice->setVisible(m_store.dryRun());
    m_notice->setText(dryRunNotice());
    stack->addWidget(m_notice);

    m_stack = new QStackedWidget(this);
    m_userTab = new EnvUserTab(*this);
    m_systemTab = new EnvSystemTab(*this);
    m_currentPanel = new CurrentEnvPanel(m_store, m_hideValues);
    m_stack->addWidget(envScrolled(m_userTab, m_stack));
    m_stack->addWidget(envScrolled(m_systemTab, m_stack));
    m_stack->addWidget(m_currentPanel);
    m_stack->addWidget(sdkPanel ? sdkPanel(m_store) : new QWidget(m_stack));
    stack->addWidget(m_stack, 1);

    m_tabs->setCurrentIndex(int(EnvTabs::all().indexOf(m_tab)));
    m_stack->setCurrentIndex(int(EnvTabs::all().indexOf(m_tab)));
    connect(m_tabs, &QTabBar::currentChanged, this,
            [this](int index) { setTab(EnvTabs::all().value(index)); });
    connect(m_eye, &QToolButton::clicked, this, [this] { setHideValues(!m_hideValues); });
    connect(&m_store, &EnvStore::changed, this, [this] { redraw(); });
    redraw();
}

QString EnvContent::dryRunNotice() const
{
    if (!m_store.dryRun())
        return {};
    return QStringLiteral("Deneme kipi: ev klasörü ") + m_store.homePath() +
           QStringLiteral(" — systemctl ve yönetici komutları çalıştırılmaz.");
}

QStringList EnvContent::statValues() const
{
    return {m_varsTile->value(), m_pathTile->value(), m_shellTile->value(), m_shellTile->detail()};
}

void EnvContent::setTab(EnvTab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    const int index = int(EnvTabs::all().indexOf(tab));
    m_tabs->setCurrentIndex(index);
    m_stack->setCurrentIndex(index);
    fitStats();
}

void EnvContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitStats();
}

// The current values and the SDK versions are full-height lists; on a short window the counts of
// the user's own variables give them their room rather than leave them a strip.
void EnvContent::fitStats()
{
    constexpr int shortPage = 460;
    const bool list = m_tab == EnvTab::current || m_tab == EnvTab::sdk;
    m_stats->setVisible(!(list && height() < shortPage));
}

void EnvContent::setHideValues(bool hide)
{
    m_hideValues = hide;
    m_currentPanel->setHideValues(hide);
    redraw();
    Q_EMIT viewStateChanged();
}

void EnvContent::setSelection(const std::optional<QUuid> &id)
{
    m_selection = id;
    Q_EMIT viewStateChanged();
}

void EnvContent::redraw()
{
    const EnvConfig &config = m_store.config();
    m_varsTile->setValue(QString::number(config.vars.size()));
    m_pathTile->setValue(QString::number(config.path.size()));
    const bool linked = m_store.zshLinked();
    m_shellTile->setValue(linked ? QStringLiteral("Bağlı") : QStringLiteral("Bağlı değil"));
    m_shellTile->setDetail(linked ? QStringLiteral("~/.zprofile bloğu var")
                                  : QStringLiteral("Terminal henüz görmüyor"));
    m_eye->setIcon(Symbols::icon(m_hideValues ? QStringLiteral("eye.slash") : QStringLiteral("eye"),
                                 SystemColor::label(), 14));
    m_eye->setToolTip(m_hideValues ? QStringLiteral("Değerleri göster") : QStringLiteral("Değerleri gizle"));
}

void EnvContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_store.refresh();
    m_store.refreshPaths();
    if (m_pathEditorOnShow) {
        m_pathEditorOnShow = false;
        QTimer::singleShot(0, this, [this] { openPathEditor(); });
    }
}

void EnvContent::openPathEditor()
{
    if (m_pathSheet)
        return;
    m_pathSheet = new PathEditorSheet(
        QStringLiteral("PATH düzenle"),
        QStringLiteral("Kullanıcı girişleri sistem PATH'inin önüne eklenir; listedeki sıra arama sırasıdır."),
        m_store.config().path, m_store.systemPathEntries(), m_store.homePath(), QStringLiteral("Tamam"),
        [this](const QStringList &list) { m_store.update([&list](EnvConfig &c) { c.path = list; }); }, this);
    m_pathSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_pathSheet->open();
}

void EnvContent::openSystemEditor()
{
    if (m_pathSheet)
        return;
    m_pathSheet = new PathEditorSheet(
        QStringLiteral("Sistem PATH'i (/etc/profile.d/tessaran.sh)"),
        QStringLiteral("Kaydedince macOS yönetici parolası sorar. Bütün kullanıcılar için geçerlidir."),
        m_store.tessaranSystemPaths(), m_store.systemPaths(), m_store.homePath(),
        QStringLiteral("Yönetici Olarak Kaydet"),
        [this](const QStringList &list) { m_store.applySystemPath(list); }, this);
    m_pathSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_pathSheet->open();
}

void EnvContent::editVariable(const EnvVar &var)
{
    if (m_varSheet)
        return;
    QStringList others;
    for (const EnvVar &v : m_store.config().vars)
        if (v.id != var.id)
            others.append(v.name);
    const QUuid id = var.id;
    m_varSheet = new VarEditorSheet(
        QStringLiteral("Değişkeni düzenle"), var, others,
        [this, id](const EnvVar &edited) {
            m_store.update([&](EnvConfig &c) {
                for (EnvVar &v : c.vars) {
                    if (v.id == id) {
                        v = edited;
                        return;
                    }
                }
            });
        },
        this);
    m_varSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_varSheet->open();
}

void EnvContent::addVariable()
{
    if (m_varSheet)
        return;
    m_varSheet = new VarEditorSheet(
        QStringLiteral("Yeni kullanıcı değişkeni"), std::nullopt, m_store.config().names(),
        [this](const EnvVar &added) {
            m_store.update([&](EnvConfig &c) { c.vars.append(added); });
            setSelection(added.id);
        },
        this);
    m_varSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_varSheet->open();
}

void EnvContent::askToDelete(const EnvVar &var)
{
    Dialogs::Alert alert;
    alert.messageText = QStringLiteral("“") + var.name + QStringLiteral("” silinsin mi?");
    alert.informativeText =
        QStringLiteral("Açık Terminal pencereleri eski değeri yeniden açılana kadar görür.");
    alert.buttons = {QStringLiteral("Sil"), QStringLiteral("Vazgeç")};
    if (Dialogs::shared().runAlert(alert) != 0)
        return;
    const QUuid id = var.id;
    m_store.update([id](EnvConfig &c) { c.vars.removeIf([id](const EnvVar &v) { return v.id == id; }); });
}
