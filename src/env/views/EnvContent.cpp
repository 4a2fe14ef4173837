#include "env/views/EnvContent.h"

#include "env/EnvStore.h"
#include "env/views/CurrentEnvPanel.h"
#include "env/views/EnvSystemTab.h"
#include "env/views/EnvUserTab.h"
#include "env/views/PathEditorSheet.h"
#include "env/views/VarEditorSheet.h"
#include "platform/AlertChoices.h"
#include "platform/Dialogs.h"
#include "ui/Buttons.h"
#include "ui/KitPaint.h"
#include "ui/ScrollStyle.h"
#include "ui/Segmented.h"
#include "ui/Spacing.h"
#include "ui/StatRow.h"
#include "ui/StatTile.h"
#include "ui/SystemColor.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kExchangeTitle = QStringLiteral("İçe/Dışa Aktar");
const QString kExchangeSymbol = QStringLiteral("square.and.arrow.up.on.square");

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

EnvContent::EnvContent(EnvStore &store, Dialogs &dialogs, const SdkPanelFactory &sdkPanel, QWidget *parent)
    : QWidget(parent), m_store(store), m_dialogs(dialogs), m_tab(EnvTabRequest::initialTab()),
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
    header->setSpacing(Spacing::s);
    m_tabs = new QButtonGroup(this);
    QStringList titles;
    for (EnvTab tab : EnvTabs::all())
        titles << EnvTabs::title(tab);
    auto *picker = new Segmented(m_tabs, titles, this);
    picker->setObjectName(QStringLiteral("envTabs"));
    for (EnvTab tab : EnvTabs::all())
        m_tabs->button(int(EnvTabs::all().indexOf(tab)))
            ->setObjectName(QStringLiteral("envTab-") + EnvTabs::rawValue(tab));
    picker->setFixedSize(picker->sizeHint());
    m_picker = picker;
    header->addWidget(picker);
    header->addStretch(1);
    m_eye = Buttons::standard(QString(), this);
    m_eye->setObjectName(QStringLiteral("envEye"));
    header->addWidget(m_eye);
    auto *exchange = Buttons::standard(kExchangeTitle, this);
    m_exchange = exchange;
    exchange->setObjectName(QStringLiteral("envExchange"));
    exchange->setToolTip(QStringLiteral("İçe/Dışa Aktar (.env)"));
    Buttons::setSymbol(exchange, kExchangeSymbol, SystemColor::label(), 14);
    auto *menu = new QMenu(exchange);
    menu->addAction(QStringLiteral("İçe Aktar (.env)…"), &m_store,
                    [this] { m_store.importDotEnv(m_dialogs); });
    menu->addAction(QStringLiteral("Dışa Aktar (.env)…"), &m_store,
                    [this] { m_store.exportDotEnv(m_dialogs); });
    exchange->setMenu(menu);
    // Room for the menu's chevron inside the button's border, clear of the title.
    exchange->setStyleSheet(exchange->styleSheet() +
                            QStringLiteral("QPushButton { padding-right: 26px; }"
                                           "QPushButton::menu-indicator { subcontrol-origin: padding; "
                                           "subcontrol-position: right center; right: 8px; }"));
    header->addWidget(exchange);
    m_exchangeTitledWidth = exchange->sizeHint().width();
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

    m_tabs->button(int(EnvTabs::all().indexOf(m_tab)))->setChecked(true);
    m_stack->setCurrentIndex(int(EnvTabs::all().indexOf(m_tab)));
    connect(m_tabs, &QButtonGroup::idClicked, this,
            [this](int index) { setTab(EnvTabs::all().value(index)); });
    connect(m_eye, &QPushButton::clicked, this, [this] { setHideValues(!m_hideValues); });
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
    m_tabs->button(index)->setChecked(true);
    m_stack->setCurrentIndex(index);
    fitStats();
}

void EnvContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitStats();
    fitHeader();
}

// The import and export menu keeps its title while the whole row has room for it, else shows
// its symbol alone.
void EnvContent::fitHeader()
{
    const int titled = m_picker->width() + m_eye->sizeHint().width() + m_exchangeTitledWidth + 2 * Spacing::s;
    const QString title = width() >= titled ? kExchangeTitle : QString();
    if (m_exchange->text() == title)
        return;
    m_exchange->setText(title);
    Buttons::setSymbol(m_exchange, kExchangeSymbol, SystemColor::label(), 14);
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
    const bool linked = m_store.shellLinked();
    m_shellTile->setValue(linked ? QStringLiteral("Bağlı") : QStringLiteral("Bağlı değil"));
    m_shellTile->setDetail(linked ? m_store.shellLink().shellName + QStringLiteral(" dosyalarında blok var")
                                  : QStringLiteral("Uçbirim henüz görmüyor"));
    Buttons::setSymbol(m_eye, m_hideValues ? QStringLiteral("eye.slash") : QStringLiteral("eye"),
                       SystemColor::label(), 14);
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
        m_dialogs,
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
        QStringLiteral("Kaydedince yönetici parolası sorulur. Bütün kullanıcılar için geçerlidir."),
        m_store.tessaranSystemPaths(), m_store.systemPathOthers(), m_store.homePath(),
        QStringLiteral("Yönetici Olarak Kaydet"), m_dialogs,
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
        QStringLiteral("Değişkeni düzenle"), var, others, m_dialogs,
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
        QStringLiteral("Yeni kullanıcı değişkeni"), std::nullopt, m_store.config().names(), m_dialogs,
        [this](const EnvVar &added) {
            m_store.update([&](EnvConfig &c) { c.vars.append(added); });
            setSelection(added.id);
        },
        this);
    m_varSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_varSheet->open();
}

namespace {

using EcDeleteAnswer = EnvContent::DeleteAnswer;
constexpr AlertChoice<EcDeleteAnswer> ecDeleteButtons[] = {
    {EcDeleteAnswer::remove, "Sil"},
    {EcDeleteAnswer::cancel, "Vazgeç"},
};

} // namespace

void EnvContent::askToDelete(const EnvVar &var)
{
    Dialogs::Alert alert;
    alert.messageText = QStringLiteral("“") + var.name + QStringLiteral("” silinsin mi?");
    alert.informativeText =
        QStringLiteral("Açık uçbirim pencereleri eski değeri yeniden açılana kadar görür.");
    if (AlertChoices::ask(m_dialogs, alert, ecDeleteButtons, EcDeleteAnswer::cancel) != EcDeleteAnswer::remove)
        return;
    const QUuid id = var.id;
    m_store.update([id](EnvConfig &c) { c.vars.removeIf([id](const EnvVar &v) { return v.id == id; }); });
}
