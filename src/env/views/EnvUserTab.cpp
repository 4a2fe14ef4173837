#include "env/views/EnvUserTab.h"

#include "env/EnvStore.h"
#include "env/PathAnalysis.h"
#include "env/views/EnvContent.h"
#include "shared/FileExists.h"
#include "ui/Buttons.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/Panel.h"
#include "ui/SettingRow.h"
#include "ui/Spacing.h"
#include "ui/SwitchToggle.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One row of the list: name, shown value, optional warning chip; a click selects, a double
// click selects and opens.
class EnvListRow : public QWidget
{
public:
    EnvListRow(const QString &name, const QString &value, bool selected, const QString &warning,
               std::function<void()> select, std::function<void()> open, QWidget *parent)
        : QWidget(parent), m_selected(selected), m_select(std::move(select)), m_open(std::move(open))
    {
        setObjectName(QStringLiteral("envListRow"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(Spacing::s + 10, 6, Spacing::s + 10, 6);
        row->setSpacing(0);
        const QFont nameFont = KitPaint::monospacedFont(12.5, QFont::Medium);
        auto *nameLabel = new QLabel(this);
        nameLabel->setObjectName(QStringLiteral("envRowName"));
        nameLabel->setTextFormat(Qt::PlainText);
        nameLabel->setFont(nameFont);
        nameLabel->setFixedWidth(200);
        nameLabel->setText(nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, 196));
        nameLabel->setProperty("fullText", name);
        row->addWidget(nameLabel);
        const QFont valueFont = KitPaint::monospacedFont(12);
        // Cut in the middle at whatever width the row leaves it, so a narrow page keeps the
        // row inside its panel.
        auto *valueLabel = new KitLabel(value, this);
        valueLabel->setObjectName(QStringLiteral("envRowValue"));
        valueLabel->setTextFormat(Qt::PlainText);
        valueLabel->cutInMiddle().tone(selected ? KitLabel::Tone::primary : KitLabel::Tone::secondary);
        valueLabel->setFont(valueFont);
        valueLabel->setProperty("fullText", value);
        row->addWidget(valueLabel, 1);
        row->addSpacing(Spacing::s);
        if (!warning.isEmpty())
            row->addWidget(new Chip(warning, SystemColor::orange(),
                                    QStringLiteral("exclamationmark.triangle.fill"), this));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_selected)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(SystemColor::withOpacity(SystemColor::accent(), 0.18));
        painter.drawRoundedRect(QRectF(rect()).adjusted(Spacing::s, 0, -Spacing::s, 0), 6, 6);
    }
    void mousePressEvent(QMouseEvent *) override { m_select(); }
    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        m_select();
        m_open();
    }

private:
    bool m_selected;
    std::function<void()> m_select;
    std::function<void()> m_open;
};

QLabel *envSmallLabel(const QString &text, qreal points, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(KitPaint::font(points).pointSizeF());
    label->setFont(font);
    return label;
}

} // namespace

QString EnvUserTab::shownValue(const QString &value, bool hide)
{
    if (hide)
        return QString(std::clamp<qsizetype>(value.size(), 4, 16), QChar(0x2022));
    QString shown = value;
    return shown.replace(QLatin1Char('\n'), QStringLiteral("⏎"));
}

QString EnvUserTab::pathRowValue(const EnvConfig &config)
{
    if (config.path.isEmpty())
        return QStringLiteral("— (sistem PATH'i)");
    return config.path.join(QLatin1Char(':')) + QStringLiteral(":$PATH");
}

QString EnvUserTab::pathRowWarning(const EnvConfig &config, const QString &home)
{
    int missing = 0;
    for (const PathItem &item : PathAnalysis::items(config.path, home, fileExists))
        missing += item.exists ? 0 : 1;
    return missing > 0 ? QString::number(missing) + QStringLiteral(" klasör yok") : QString();
}

EnvUserTab::EnvUserTab(EnvContent &page, QWidget *parent) : QWidget(parent), m_page(page)
{
    setObjectName(QStringLiteral("envUserTab"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(Spacing::m);

    auto *list = new Panel(0, this);
    // An env.json that could not be read leaves the list empty: say so where the rows would be,
    // not only in the status line at the foot.
    m_loadProblem = new QWidget(list);
    m_loadProblem->setObjectName(QStringLiteral("envLoadProblem"));
    auto *problemRow = new QHBoxLayout(m_loadProblem);
    problemRow->setContentsMargins(Layout::contentPadding, Spacing::s + 2, Layout::contentPadding, Spacing::s);
    problemRow->setSpacing(Spacing::s);
    auto *warning = new QLabel(m_loadProblem);
    warning->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"), SystemColor::orange(), 14,
                                       devicePixelRatioF()));
    problemRow->addWidget(warning, 0, Qt::AlignTop);
    m_loadProblemText = new KitLabel(QString(), m_loadProblem);
    m_loadProblemText->setObjectName(QStringLiteral("envLoadProblemText"));
    m_loadProblemText->points(12).wrap();
    m_loadProblemText->setTextFormat(Qt::PlainText);
    problemRow->addWidget(m_loadProblemText, 1);
    list->addWidget(m_loadProblem);
    auto *columns = new QWidget(list);
    auto *columnRow = new QHBoxLayout(columns);
    columnRow->setContentsMargins(Layout::contentPadding, Spacing::s, Layout::contentPadding, Spacing::s);
    auto *nameHead = envSmallLabel(QStringLiteral("Değişken"), 11, columns);
    nameHead->setFixedWidth(200);
    columnRow->addWidget(nameHead);
    columnRow->addWidget(envSmallLabel(QStringLiteral("Değer"), 11, columns));
    columnRow->addStretch(1);
    list->addWidget(columns);
    list->addWidget(Panel::rowDivider(0));
    // The rows take the room they need: the tab itself scrolls, so a second bar inside it would
    // only hide rows (and the chips after them) on a short window.
    m_rowsHolder = new QWidget(list);
    m_rowsHolder->setObjectName(QStringLiteral("envRows"));
    m_rowsHolder->setMinimumHeight(120);
    m_rows = new QVBoxLayout(m_rowsHolder);
    m_rows->setContentsMargins(0, Spacing::xs, 0, Spacing::xs);
    m_rows->setSpacing(1);
    m_rows->setAlignment(Qt::AlignTop);
    list->addWidget(m_rowsHolder);
    list->addWidget(Panel::rowDivider(0));
    auto *toolbar = new QWidget(list);
    auto *tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(18, 10, 18, 10);
    tools->setSpacing(Spacing::s);
    auto *add = Buttons::standard(QStringLiteral("Yeni…"), toolbar);
    add->setObjectName(QStringLiteral("envAdd"));
    m_edit = Buttons::standard(QStringLiteral("Düzenle…"), toolbar);
    m_edit->setObjectName(QStringLiteral("envEdit"));
    m_delete = Buttons::standard(QStringLiteral("Sil"), toolbar);
    m_delete->setObjectName(QStringLiteral("envDelete"));
    auto *pathButton = Buttons::standard(QStringLiteral("PATH Düzenle…"), toolbar);
    pathButton->setObjectName(QStringLiteral("envEditPath"));
    Buttons::setSymbol(pathButton, QStringLiteral("list.bullet.indent"), SystemColor::label(), 12);
    tools->addWidget(add);
    tools->addWidget(m_edit);
    tools->addWidget(m_delete);
    tools->addStretch(1);
    tools->addWidget(pathButton);
    list->addWidget(toolbar);
    stack->addWidget(list);

    auto *apply = new Panel(18, this);
    auto *linkHolder = new QWidget(apply);
    auto *linkRow = new QHBoxLayout(linkHolder);
    linkRow->setContentsMargins(0, 0, 0, 0);
    m_link = Buttons::prominent(QStringLiteral("Kabuğa Bağla"), Buttons::Size::regular, linkHolder);
    m_link->setObjectName(QStringLiteral("envLink"));
    m_unlink = Buttons::standard(QStringLiteral("Bağlantıyı Kaldır"), linkHolder);
    m_unlink->setObjectName(QStringLiteral("envUnlink"));
    linkRow->addWidget(m_link);
    linkRow->addWidget(m_unlink);
    m_zshRow = new SettingRow(QStringLiteral("Uçbirim (zsh)"), QString(), linkHolder, apply);
    apply->addWidget(m_zshRow);
    m_otherDivider = new QWidget(apply);
    auto *otherDivider = new QVBoxLayout(m_otherDivider);
    otherDivider->setContentsMargins(0, 12, 0, 12);
    otherDivider->addWidget(Panel::rowDivider(0));
    apply->addWidget(m_otherDivider);
    m_bash = new SwitchToggle({}, SwitchToggle::ControlSize::regular, apply);
    m_bash->setObjectName(QStringLiteral("envBash"));
    m_bash->setCheckable(true);
    m_otherRow = new SettingRow(QStringLiteral("bash için de"), QString(), m_bash, apply);
    apply->addWidget(m_otherRow);
    apply->body()->addSpacing(12);
    apply->addWidget(Panel::rowDivider(0));
    apply->body()->addSpacing(12);
    auto *agentHolder = new QWidget(apply);
    auto *agentRow = new QHBoxLayout(agentHolder);
    agentRow->setContentsMargins(0, 0, 0, 0);
    agentRow->setSpacing(8);
    auto *applyNow = Buttons::standard(QStringLiteral("Şimdi Uygula"), agentHolder);
    applyNow->setObjectName(QStringLiteral("envApplyNow"));
    m_agent = new SwitchToggle({}, SwitchToggle::ControlSize::regular, agentHolder);
    m_agent->setObjectName(QStringLiteral("envAgent"));
    m_agent->setCheckable(true);
    agentRow->addWidget(applyNow);
    agentRow->addWidget(m_agent);
    apply->addWidget(
        new SettingRow(QStringLiteral("Uygulamalar (masaüstünden açılanlar)"),
                       QStringLiteral("~/.config/environment.d/60-tessaran.conf oturum açılışında okunur; "
                                      "\"Şimdi Uygula\" çalışan oturuma systemctl --user ile verir. Açık "
                                      "uygulamalar yeniden açılınca görür."),
                       agentHolder, apply));
    m_statusDivider = new QWidget(apply);
    auto *dividerLayout = new QVBoxLayout(m_statusDivider);
    dividerLayout->setContentsMargins(0, 12, 0, 12);
    dividerLayout->addWidget(Panel::rowDivider(0));
    apply->addWidget(m_statusDivider);
    m_status = new QWidget(apply);
    auto *statusRow = new QHBoxLayout(m_status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(Spacing::s);
    auto *info = new QLabel(m_status);
    info->setPixmap(Symbols::pixmap(QStringLiteral("info.circle"), SystemColor::secondaryLabel(), 13,
                                    devicePixelRatioF()));
    statusRow->addWidget(info, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_statusText = envSmallLabel(QString(), 11.5, m_status);
    m_statusText->setObjectName(QStringLiteral("envStatus"));
    m_statusText->setWordWrap(true);
    m_statusText->setTextFormat(Qt::PlainText);
    texts->addWidget(m_statusText);
    m_statusCommand = new QLabel(m_status);
    m_statusCommand->setObjectName(QStringLiteral("envStatusCommand"));
    m_statusCommand->setFont(KitPaint::monospacedFont(10.5));
    m_statusCommand->setWordWrap(true);
    m_statusCommand->setTextFormat(Qt::PlainText);
    m_statusCommand->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_statusCommand);
    statusRow->addLayout(texts, 1);
    apply->addWidget(m_status);
    stack->addWidget(apply);
    stack->addStretch(1);

    EnvStore &store = m_page.store();
    connect(add, &QPushButton::clicked, this, [this] { m_page.addVariable(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { editSelection(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteSelection(); });
    connect(pathButton, &QPushButton::clicked, this, [this] { m_page.openPathEditor(); });
    connect(m_link, &QPushButton::clicked, &store, [&store] { store.linkToShell(); });
    connect(m_unlink, &QPushButton::clicked, &store, [&store] { store.unlinkFromShell(); });
    connect(applyNow, &QPushButton::clicked, &store, [&store] { store.applyToSession(); });
    connect(m_bash, &QAbstractButton::clicked, this, [&store](bool on) {
        store.update([on](EnvConfig &c) { c.bash = on; });
        if (store.shellLinked())
            store.linkToShell();
    });
    connect(m_agent, &QAbstractButton::clicked, this, [&store](bool on) { store.setSessionFile(on); });
    connect(&store, &EnvStore::changed, this, [this] { redraw(); });
    connect(&m_page, &EnvContent::viewStateChanged, this, [this] { redraw(); });
    redraw();
}

void EnvUserTab::redraw()
{
    const EnvStore &store = m_page.store();
    const EnvConfig &config = store.config();
    const bool hide = m_page.hideValues();
    const std::optional<QUuid> selection = m_page.selection();
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // Deferred: the row may be the one whose click led here.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const QUuid pathID = m_page.pathRowID();
    m_rows->addWidget(new EnvListRow(
        QStringLiteral("PATH"), shownValue(pathRowValue(config), hide), selection == pathID,
        pathRowWarning(config, store.homePath()), [this, pathID] { m_page.setSelection(pathID); },
        [this] { m_page.openPathEditor(); }, m_rowsHolder));
    for (const EnvVar &var : config.vars) {
        m_rows->addWidget(new EnvListRow(
            var.name, shownValue(var.value, hide), selection == var.id, QString(),
            [this, id = var.id] { m_page.setSelection(id); }, [this, var] { m_page.editVariable(var); },
            m_rowsHolder));
    }
    m_rows->addStretch(1);
    m_edit->setEnabled(selection.has_value());
    m_delete->setEnabled(selection.has_value() && selection != pathID);

    const bool linked = store.shellLinked();
    const ShellLink &link = store.shellLink();
    const QString own = ShellLink::shown(link.ownFiles, store.homePath());
    const QString other = ShellLink::shown(link.otherFiles, store.homePath());
    m_zshRow->setTitle(QStringLiteral("Uçbirim (") + link.shellName + QLatin1Char(')'));
    QString detail = linked ? QString(own + QStringLiteral(" içindeki Tessaran bloğu env.sh'i yükler. Açık "
                                                           "uçbirim pencereleri yeniden açılınca görür."))
                            : QString(own +
                                      (link.ownFiles.size() > 1 ? QStringLiteral(" dosyalarına")
                                                                : QStringLiteral(" dosyasına")) +
                                      QStringLiteral(" işaretli tek bir blok eklenir (önce yedek alınır); "
                                                     "kaldırınca dosya eski hâline döner."));
    if (link.kind == ShellLink::Kind::other)
        detail = link.shellName + QStringLiteral(" bu bloğu okumaz: bağlantı yalnız zsh, bash ve sh giriş "
                                                 "kabuklarını kapsar. ") +
                 detail;
    m_zshRow->setDetail(detail);
    const QString otherTitle = link.kind == ShellLink::Kind::zsh    ? QStringLiteral("bash için de")
                               : link.kind == ShellLink::Kind::bash ? QStringLiteral("zsh için de")
                                                                    : QStringLiteral("bash ve zsh için de");
    m_otherRow->setTitle(otherTitle);
    m_otherRow->setDetail(other +
                          (link.otherFiles.size() > 1 ? QStringLiteral(" dosyalarına") : QStringLiteral(" dosyasına")) +
                          QStringLiteral(" da aynı blok (") +
                          otherTitle.chopped(QStringLiteral(" için de").size()) +
                          QStringLiteral(" kullanan araçlar ve betikler)."));
    m_otherRow->setVisible(!link.otherFiles.isEmpty());
    m_otherDivider->setVisible(!link.otherFiles.isEmpty());
    m_link->setVisible(!linked);
    m_unlink->setVisible(linked);
    m_bash->setChecked(config.bash);
    m_agent->setChecked(config.launchAgent);
    m_loadProblem->setVisible(store.configUnreadable());
    m_loadProblemText->setText(
        store.configUnreadable()
            ? store.configProblem() + QStringLiteral(
                  " Değişkenleriniz bu yüzden listelenmiyor; dosya olduğu gibi duruyor, ilk kayıtta "
                  "“env.json.bozuk-…” adıyla kenara alınır.")
            : QString());
    const std::optional<QString> &message = store.message();
    m_statusDivider->setVisible(message.has_value());
    m_status->setVisible(message.has_value());
    m_statusText->setText(message.value_or(QString()));
    const bool showCommand = store.dryRun() && store.lastCommand().has_value();
    m_statusCommand->setVisible(showCommand);
    m_statusCommand->setText(showCommand ? *store.lastCommand() : QString());
}

void EnvUserTab::editSelection()
{
    const std::optional<QUuid> selection = m_page.selection();
    if (!selection)
        return;
    if (*selection == m_page.pathRowID())
        return m_page.openPathEditor();
    for (const EnvVar &var : m_page.store().config().vars)
        if (var.id == *selection)
            return m_page.editVariable(var);
}

void EnvUserTab::deleteSelection()
{
    const std::optional<QUuid> selection = m_page.selection();
    if (!selection)
        return;
    for (const EnvVar &var : m_page.store().config().vars)
        if (var.id == *selection)
            return m_page.askToDelete(var);
}

QStringList EnvUserTab::rowNames() const
{
    QStringList out;
    for (const QLabel *l : m_rowsHolder->findChildren<QLabel *>(QStringLiteral("envRowName")))
        out.append(l->property("fullText").toString());
    return out;
}

QStringList EnvUserTab::rowValues() const
{
    QStringList out;
    for (const QLabel *l : m_rowsHolder->findChildren<QLabel *>(QStringLiteral("envRowValue")))
        out.append(l->property("fullText").toString());
    return out;
}

QString EnvUserTab::rowWarning() const
{
    const auto chips = m_rowsHolder->findChildren<Chip *>();
    return chips.isEmpty() ? QString() : chips.first()->text();
}

QPushButton *EnvUserTab::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

QString EnvUserTab::statusText() const
{
    return m_status->isHidden() ? QString() : m_statusText->text();
}

QString EnvUserTab::statusCommand() const
{
    return m_statusCommand->isHidden() || m_status->isHidden() ? QString() : m_statusCommand->text();
}
