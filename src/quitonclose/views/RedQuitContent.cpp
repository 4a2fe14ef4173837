#include "quitonclose/views/RedQuitContent.h"

#include "app/ModuleIds.h"
#include "permissions/PermissionHealth.h"
#include "permissions/views/AccessibilityPermissionCard.h"
#include "platform/Bundle.h"
#include "platform/Desktop.h"
#include "platform/DesktopEntry.h"
#include "platform/Dialogs.h"
#include "quitonclose/RedQuitService.h"
#include "shared/AppIdentity.h"
#include "shared/AppLookup.h"
#include "shared/ProductName.h"
#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/Panel.h"
#include "ui/PopUpButton.h"
#include "ui/ScrollStyle.h"
#include "ui/SimulatedDesktopNotice.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"
#include "ui/TessaranIcon.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *redQuitSymbol(const QString &symbol, qreal points, QWidget *context)
{
    auto *label = new QLabel;
    label->setPixmap(
        Symbols::pixmap(symbol, SystemColor::secondaryLabel(), points, context->devicePixelRatioF()));
    return label;
}

const QImage &redQuitOwnIcon()
{
    static const QImage icon = TessaranIcon::render(96);
    return icon;
}

} // namespace

ExceptionRow::ExceptionRow(const QString &bundleID, const std::optional<QString> &note,
                           std::function<void()> onRemove, Desktop &desktop, QWidget *parent)
    : QWidget(parent), m_bundleID(bundleID), m_name(displayName(bundleID, desktop))
{
    setObjectName(QStringLiteral("exceptionRow.") + bundleID);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Layout::contentPadding, Spacing::s, Layout::contentPadding, Spacing::s);
    row->setSpacing(Spacing::s + 4);
    const std::optional<QString> path = desktop.applicationPath(bundleID);
    const QImage image = path ? desktop.iconForFile(*path) : redQuitOwnIcon();
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("icon"));
    icon->setFixedSize(24, 24);
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(QSize(24, 24) * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    icon->setPixmap(pixmap);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *name = new KitLabel(m_name);
    name->setObjectName(QStringLiteral("name"));
    texts->addWidget(name);
    if (note) {
        auto *noteLabel = new KitLabel(*note);
        noteLabel->setObjectName(QStringLiteral("note"));
        noteLabel->points(11).tone(KitLabel::Tone::secondary);
        texts->addWidget(noteLabel);
    }
    row->addLayout(texts);
    row->addStretch(1);
    if (onRemove) {
        m_remove = new QToolButton;
        m_remove->setObjectName(QStringLiteral("remove"));
        m_remove->setAutoRaise(true);
        m_remove->setIcon(Symbols::icon(QStringLiteral("minus.circle"), SystemColor::secondaryLabel(), 14));
        m_remove->setToolTip(QStringLiteral("İstisnalardan çıkar"));
        connect(m_remove, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
        row->addWidget(m_remove);
    }
}

QString ExceptionRow::displayName(const QString &bundleID, Desktop &desktop)
{
    if (bundleID == AppIdentity::bundleID())
        return ProductName::plain();
    const std::optional<QString> path = desktop.applicationPath(bundleID);
    if (!path)
        return bundleID;
    QString name = desktop.displayNameAtPath(*path);
    name.remove(QStringLiteral(".app"));
    return name;
}

RedQuitContent::RedQuitContent(RedQuitService &service, std::function<void()> applySwitches, Dialogs &dialogs,
                               PermissionHealth &health, Desktop &desktop, QWidget *parent)
    : QWidget(parent), m_service(service), m_applySwitches(std::move(applySwitches)), m_dialogs(dialogs),
      m_desktop(desktop)
{
    setObjectName(ModuleIds::redQuit);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("redquitScroll"));
    ScrollStyle::PageColumn column;
    column.vertical = Qt::ScrollBarAsNeeded;
    QVBoxLayout *stack = ScrollStyle::addPageColumn(this, scroll, column);
    stack->addWidget(new SimulatedDesktopNotice);

    stack->addWidget(new AccessibilityPermissionCard(
        QStringLiteral(
            "Başka uygulamaların pencerelerinin kapandığını görmek için bu izin gerekiyor. İzin "
            "verilene kadar modül hiçbir şey yapmaz."),
        health));

    // When to quit.
    auto *triggerPanel = new Panel;
    triggerPanel->setObjectName(QStringLiteral("triggerPanel"));
    auto *triggerBox = new QWidget;
    auto *triggerColumn = new QVBoxLayout(triggerBox);
    triggerColumn->setContentsMargins(0, 0, 0, 0);
    triggerColumn->setSpacing(Spacing::s + 4);
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(Spacing::m);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new KitLabel(QStringLiteral("Ne zaman çıksın")));
    auto *explanation = new KitLabel(QStringLiteral(
        "Son pencere kapatılınca uygulama nazikçe çıkar; kaydedilmemiş belge varsa uygulama sorar."));
    explanation->points(11).tone(KitLabel::Tone::secondary).wrap();
    titles->addWidget(explanation);
    pickerRow->addLayout(titles, 1);
    m_trigger = new PopUpButton;
    m_trigger->setObjectName(QStringLiteral("triggerPicker"));
    m_trigger->setAccessibleName(QStringLiteral("Ne zaman çıksın"));
    m_trigger->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (RedQuitTrigger trigger : RedQuitTriggers::allCases())
        m_trigger->addItem(RedQuitTriggers::title(trigger), RedQuitTriggers::rawValue(trigger));
    pickerRow->addWidget(m_trigger, 0, Qt::AlignTop);
    triggerColumn->addLayout(pickerRow);
    triggerColumn->addWidget(Panel::rowDivider(0));
    auto *noteRow = new QHBoxLayout;
    noteRow->setSpacing(Spacing::s + 2);
    noteRow->addWidget(redQuitSymbol(QStringLiteral("info.circle"), 12, this));
    auto *note = new KitLabel(QStringLiteral(
        "Küçültülmüş pencereler hâlâ pencere sayılır. Pencere açmayan sistem tepsisi uygulamaları etkilenmez."));
    note->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    noteRow->addWidget(note, 1);
    triggerColumn->addLayout(noteRow);
    triggerPanel->addWidget(triggerBox);
    stack->addWidget(triggerPanel);

    // Exceptions.
    auto *exceptions = new Panel(0);
    exceptions->setObjectName(QStringLiteral("exceptionsPanel"));
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(Layout::contentPadding, Spacing::s + 2, Layout::contentPadding,
                                  Spacing::s + 2);
    auto *title = new KitLabel(QStringLiteral("İstisnalar"));
    title->points(13, QFont::DemiBold);
    headerRow->addWidget(title);
    auto *subtitle = new KitLabel(QStringLiteral("Bu uygulamalar son pencere kapansa da açık kalır"));
    subtitle->points(11).tone(KitLabel::Tone::secondary);
    headerRow->addWidget(subtitle);
    headerRow->addStretch(1);
    m_add = Buttons::standard(QStringLiteral("Uygulama Ekle…"));
    m_add->setObjectName(QStringLiteral("addException"));
    headerRow->addWidget(m_add);
    exceptions->addWidget(header);
    exceptions->addWidget(Panel::rowDivider(0));
    auto *listBox = new QWidget;
    listBox->setObjectName(QStringLiteral("exceptionList"));
    m_list = new QVBoxLayout(listBox);
    m_list->setContentsMargins(0, Spacing::xs, 0, Spacing::xs);
    m_list->setSpacing(0);
    exceptions->addWidget(listBox);
    stack->addWidget(exceptions);

    m_lastAction = new KitLabel;
    m_lastAction->setObjectName(QStringLiteral("lastAction"));
    m_lastAction->points(12).tone(KitLabel::Tone::secondary);
    m_lastActionRow = new QWidget;
    auto *lastRow = new QHBoxLayout(m_lastActionRow);
    lastRow->setContentsMargins(0, 0, 0, 0);
    lastRow->setSpacing(6);
    lastRow->addWidget(redQuitSymbol(QStringLiteral("checkmark.circle"), 12, this));
    lastRow->addWidget(m_lastAction, 1);
    stack->addWidget(m_lastActionRow);
    stack->addStretch(1);

    connect(m_trigger, &QComboBox::activated, this, [this](int index) {
        const RedQuitTrigger chosen = RedQuitTriggers::fromStored(m_trigger->itemData(index).toString());
        if (chosen != m_service.trigger())
            m_service.setTrigger(chosen);
    });
    connect(m_add, &QPushButton::clicked, this, &RedQuitContent::addExceptions);
    connect(&m_service, &RedQuitService::triggerChanged, this, &RedQuitContent::refreshTrigger);
    connect(&m_service, &RedQuitService::exceptionsChanged, this, &RedQuitContent::rebuildRows);
    connect(&m_service, &RedQuitService::lastActionChanged, this, &RedQuitContent::refreshLastAction);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState appState) {
        if (appState == Qt::ApplicationActive && isVisible())
            onAppActive();
    });
    refreshTrigger();
    rebuildRows();
    refreshLastAction();
}

QList<ExceptionRow *> RedQuitContent::rows() const
{
    QList<ExceptionRow *> list;
    for (int i = 0; i < m_list->count(); ++i) {
        if (auto *row = qobject_cast<ExceptionRow *>(m_list->itemAt(i)->widget()))
            list.append(row);
    }
    return list;
}

void RedQuitContent::rebuildRows()
{
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The one application that always stays here is this program itself; there is no Finder.
    m_list->addWidget(new ExceptionRow(AppIdentity::bundleID(),
                                       QStringLiteral("Her zaman · ") + ProductName::plain() +
                                           QStringLiteral(" kendini kapatmaz"),
                                       {}, m_desktop));
    for (const QString &id : m_service.exceptions()) {
        m_list->addWidget(Panel::rowDivider(52));
        m_list->addWidget(new ExceptionRow(
            id, std::nullopt, [this, id] { removeException(id); }, m_desktop));
    }
}

void RedQuitContent::refreshTrigger()
{
    m_trigger->setCurrentIndex(int(RedQuitTriggers::allCases().indexOf(m_service.trigger())));
}

void RedQuitContent::refreshLastAction()
{
    const std::optional<QString> &action = m_service.lastAction();
    m_lastAction->setText(action.value_or(QString()));
    m_lastActionRow->setVisible(action.has_value());
}

void RedQuitContent::addExceptions()
{
    // The installed applications are desktop entries here, not bundles in a folder: the
    // applications' chooser lists them.
    Dialogs::ApplicationPanel panel;
    panel.title = QStringLiteral("Uygulama Ekle");
    panel.message = QStringLiteral("Bu uygulamalar son pencere kapansa da açık kalır");
    panel.prompt = QStringLiteral("Ekle");
    panel.allowsMultipleSelection = true;
    const std::optional<QStringList> chosen = m_dialogs.runApplicationPanel(panel);
    if (!chosen)
        return;
    for (const QString &path : *chosen) {
        const QString id = applicationIDForPath(path);
        if (id.isEmpty() || m_service.exceptions().contains(id))
            continue;
        m_service.setExceptions(m_service.exceptions() + QStringList{id});
    }
}

void RedQuitContent::removeException(const QString &bundleID)
{
    QStringList kept = m_service.exceptions();
    kept.removeAll(bundleID);
    m_service.setExceptions(kept);
}

void RedQuitContent::onAppActive()
{
    if (m_applySwitches)
        m_applySwitches();
}
