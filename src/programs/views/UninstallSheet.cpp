#include "programs/views/UninstallSheet.h"

#include "platform/FileSystem.h"
#include "platform/Trash.h"
#include "programs/ProgramCommands.h"
#include "programs/ProgramFormat.h"
#include "programs/ProgramRemoval.h"
#include "programs/ProgramScan.h"
#include "programs/ProgramsPageModel.h"
#include "programs/views/ProgramIcons.h"
#include "programs/views/ProgramsWidgets.h"
#include "shared/TerminalApp.h"
#include "ui/Buttons.h"
#include "ui/Chip.h"
#include "ui/InlineCode.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/ScrollStyle.h"
#include "ui/Spacing.h"
#include "ui/SystemColor.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A rounded ground: filled (the list, the notices) or outlined (the administrator section).
class RoundedGround : public QWidget
{
public:
    RoundedGround(const QColor &fill, const QColor &border, QWidget *parent = nullptr)
        : QWidget(parent), m_fill(fill), m_border(border)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = KitPaint::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
        p.fillPath(shape, m_fill);
        if (m_border.alpha() > 0) {
            p.setPen(QPen(m_border, 1));
            p.drawPath(shape);
        }
    }

private:
    QColor m_fill;
    QColor m_border;
};

QPushButton *smallButton(const QString &title)
{
    QPushButton *button = ProgramsWidgets::button(title);
    button->setFont(KitPaint::font(11));
    button->setStyleSheet(button->styleSheet() + QStringLiteral("QPushButton { padding: 2px 8px; }"));
    return button;
}

// The first running instance of the application: same bundle path, else (not under test roots)
// the same bundle identifier.
std::optional<RunningApplication> runningCopy(const ProgramInfo &app, const ProgramsRoots &roots,
                                              const Desktop &desktop)
{
    const QString wanted = QDir::cleanPath(QDir(app.path).absolutePath());
    for (const RunningApplication &running : desktop.runningApplications()) {
        if (running.bundlePath && QDir::cleanPath(QDir(*running.bundlePath).absolutePath()) == wanted)
            return running;
        // A test copy is never taken for the real application running on the machine.
        if (app.bundleID && running.bundleID == app.bundleID && !roots.isTestRoot())
            return running;
    }
    return std::nullopt;
}

} // namespace

UninstallSheet::UninstallSheet(ProgramsStore &store, const ProgramsStore::UninstallPlan &plan,
                               Workspace &workspace, Desktop &desktop, Pasteboard &pasteboard,
                               QWidget *parent)
    : QDialog(parent), m_store(store), m_plan(plan), m_workspace(workspace), m_desktop(desktop),
      m_pasteboard(pasteboard)
{
    setObjectName(QStringLiteral("uninstallSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(plan.app.name);
    setFixedWidth(620);
    for (const LeftoverItem &item : userItems()) {
        if (item.certain)
            m_selected.insert(item.path);
    }
    for (const LeftoverItem &item : adminItems()) {
        if (item.certain)
            m_adminSelected.insert(item.path);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::l, Spacing::l, Spacing::l, Spacing::l);
    layout->setSpacing(Spacing::m);
    layout->addWidget(header());
    m_runningNotice = notice(
        QStringLiteral("exclamationmark.triangle.fill"), SystemColor::yellow(),
        plan.app.name +
            QStringLiteral(
                " şu an açık. Kaldırmadan önce uygulamadan çıkın (kaydedilmemiş işler için uygulama sorar)."),
        QStringLiteral("Uygulamadan Çık"), [this] {
            // A normal quit request: the application may ask about unsaved work first.
            if (m_running)
                m_desktop.terminateApplication(m_running->pid);
        });
    m_runningNotice->setObjectName(QStringLiteral("runningNotice"));
    layout->addWidget(m_runningNotice);
    if (plan.app.caskToken) {
        QWidget *cask = notice(QStringLiteral("mug.fill"), SystemColor::orange(),
                               ProgramsPageModel::caskNotice(*plan.app.caskToken, TerminalApp::defaultName()),
                               QStringLiteral("Komutu Kopyala"), [this, token = *plan.app.caskToken] {
                                   ProgramActions::copyCaskUninstallCommand(m_pasteboard, token);
                               });
        cask->setObjectName(QStringLiteral("caskNotice"));
        layout->addWidget(cask);
    } else if (ProgramRemoval::kind(plan.app) != ProgramRemoval::Kind::trash) {
        QWidget *manager =
            notice(QStringLiteral("shippingbox"), SystemColor::blue(), ProgramsPageModel::removalNotice(plan),
                   plan.command.isEmpty() ? QString() : QStringLiteral("Komutu Kopyala"),
                   [this, command = plan.command] {
                       ProgramActions::copyStringToPasteboard(m_pasteboard, command);
                   });
        manager->setObjectName(QStringLiteral("removalNotice"));
        layout->addWidget(manager);
        if (const auto dependents = ProgramsPageModel::dependentsNotice(plan)) {
            QWidget *warning = notice(QStringLiteral("exclamationmark.triangle.fill"), SystemColor::orange(),
                                      *dependents, QString(), {});
            warning->setObjectName(QStringLiteral("dependentsNotice"));
            layout->addWidget(warning);
        }
    } else if (plan.app.appStore) {
        // A bundle with a store's receipt (a Flatpak is removed by its own command, above).
        QWidget *appStore = notice(QStringLiteral("bag.fill"), SystemColor::blue(),
                                   QStringLiteral("Mağazadan kurulmuş; istediğinizde mağazadan yeniden "
                                                  "indirebilirsiniz."),
                                   QString(), {});
        appStore->setObjectName(QStringLiteral("appStoreNotice"));
        layout->addWidget(appStore);
    }
    layout->addWidget(trashList());
    if (!adminItems().isEmpty())
        layout->addWidget(adminSection());
    layout->addWidget(footer());
    // Return presses "Çöp Sepeti'ne Taşı" and nothing else. A button becomes the dialog's default
    // only once it is inside the dialog; and every other button must not be auto-default, or the
    // first of them (the hidden "Uygulamadan Çık") is made the default, and any of them takes
    // Return once it has focus ("Yönetici Olarak Kaldır…" would run a second time).
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(button == m_move);
    m_move->setDefault(true);

    connect(&m_store, &ProgramsStore::changed, this, &UninstallSheet::refresh);
    connect(&m_desktop, &Desktop::applicationLaunched, this, &UninstallSheet::updateRunning);
    // The quitting application leaves the list after its notice has gone out.
    connect(&m_desktop, &Desktop::applicationTerminated, this, [this] {
        QMetaObject::invokeMethod(this, &UninstallSheet::updateRunning, Qt::QueuedConnection);
    });
    updateRunning();
}

QList<LeftoverItem> UninstallSheet::userItems() const
{
    QList<LeftoverItem> items;
    for (const LeftoverItem &item : m_plan.leftovers) {
        if (!item.needsAdmin)
            items << item;
    }
    return items;
}

QList<LeftoverItem> UninstallSheet::adminItems() const
{
    QList<LeftoverItem> items;
    for (const LeftoverItem &item : m_plan.leftovers) {
        if (item.needsAdmin)
            items << item;
    }
    return items;
}

QList<LeftoverItem> UninstallSheet::chosenAdminItems() const
{
    QList<LeftoverItem> items;
    for (const LeftoverItem &item : adminItems()) {
        if (m_adminSelected.contains(item.path))
            items << item;
    }
    return items;
}

QString UninstallSheet::shownCommand() const
{
    return ProgramsPageModel::shownAdminCommand(chosenAdminItems(), FileSystem::homeTrashFolder());
}

QCheckBox *UninstallSheet::checkBoxFor(const QString &path) const
{
    return m_boxes.value(path);
}

void UninstallSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    updateRunning();
}

void UninstallSheet::updateRunning()
{
    m_running = runningCopy(m_plan.app, m_store.roots(), m_desktop);
    refresh();
}

QWidget *UninstallSheet::header()
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::m - 4);
    auto *icon = new QLabel;
    icon->setFixedSize(48, 48);
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap::fromImage(ProgramIcons(m_store, m_desktop).icon(m_plan.app.path)));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = ProgramsWidgets::text(
        QStringLiteral("“") + m_plan.app.name + QStringLiteral("” kaldırılsın mı?"), 15);
    title->points(15, QFont::DemiBold).singleLine();
    title->setObjectName(QStringLiteral("uninstallTitle"));
    auto *subtitle = ProgramsWidgets::text(ProgramsPageModel::sheetSubtitle(m_plan.app), 11.5, true);
    subtitle->singleLine();
    subtitle->setObjectName(QStringLiteral("uninstallSubtitle"));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    return holder;
}

QWidget *UninstallSheet::notice(const QString &symbol, const QColor &color, const QString &text,
                                const QString &button, std::function<void()> action)
{
    auto *ground = new RoundedGround(SystemColor::withOpacity(color, 0.10), Qt::transparent);
    auto *row = new QHBoxLayout(ground);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(Spacing::s + 2);
    QLabel *mark = ProgramsWidgets::symbol(symbol, color, 15, ground);
    mark->setFixedWidth(20);
    mark->setAlignment(Qt::AlignCenter);
    row->addWidget(mark);
    auto *label = ProgramsWidgets::text(text, 11.5);
    label->wrap();
    InlineCode::setText(label, text); // the commands between backticks, as commands
    label->setObjectName(QStringLiteral("noticeText"));
    row->addWidget(label, 1);
    if (!button.isEmpty()) {
        row->addSpacing(Spacing::s);
        QPushButton *b = ProgramsWidgets::button(button);
        b->setObjectName(QStringLiteral("noticeButton"));
        connect(b, &QPushButton::clicked, this, action);
        row->addWidget(b);
    }
    return ground;
}

QWidget *UninstallSheet::row(const QString &name, bool certain, const QString &reason, const QString &second,
                             const QString &secondTip, const QString &path, QCheckBox **box)
{
    auto *holder = new QWidget;
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(10, 5, 10, 5);
    line->setSpacing(Spacing::s);
    *box = new QCheckBox;
    line->addWidget(*box);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    auto *nameText = ProgramsWidgets::text(name, 12);
    nameText->cutInMiddle();
    nameText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameLine->addWidget(nameText, 1);
    if (!certain) {
        auto *chip = new Chip(QStringLiteral("Emin değil"), SystemColor::orange());
        chip->setToolTip(reason);
        nameLine->addWidget(chip);
    }
    texts->addLayout(nameLine);
    auto *secondText = ProgramsWidgets::text(second, 10.5, true);
    secondText->cutInMiddle();
    secondText->setToolTip(secondTip);
    secondText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(secondText);
    line->addLayout(texts, 1);
    line->addSpacing(Spacing::s);
    auto *size = ProgramsWidgets::text(QString(), 11, true);
    size->tabularDigits();
    size->setObjectName(QStringLiteral("itemSize"));
    m_sizes.insert(path, size);
    line->addWidget(size);
    QPushButton *reveal = ProgramsWidgets::symbolButton(QStringLiteral("arrow.right.circle"),
                                                        QStringLiteral("Dosya yöneticisinde göster"), 13);
    connect(reveal, &QPushButton::clicked, this,
            [this, path] { ProgramActions::revealInFinder(m_workspace, path); });
    line->addWidget(reveal);
    return holder;
}

QWidget *UninstallSheet::trashList()
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = ProgramsWidgets::text(QStringLiteral("Çöp Sepeti'ne taşınacaklar"), 12, true);
    caption->points(12, QFont::DemiBold);
    column->addWidget(caption);

    auto *ground = new RoundedGround(SystemColor::withOpacity(SystemColor::primary(), 0.04), Qt::transparent);
    auto *groundLayout = new QVBoxLayout(ground);
    groundLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("uninstallItems"));
    ScrollStyle::setUpPage(scroll, Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto fixedRow = [&](const QString &name, const QString &second, const QString &path) {
        QCheckBox *appBox = nullptr;
        rows->addWidget(row(name, true, QString(), second, path, path, &appBox));
        appBox->setChecked(true);
        appBox->setEnabled(false);
        // Its mark stays legible while it cannot be changed (the dark appearance's dimmed text
        // would hide it).
        QPalette fixed = appBox->palette();
        fixed.setColor(QPalette::Disabled, QPalette::Text, SystemColor::secondaryLabel());
        fixed.setColor(QPalette::Disabled, QPalette::WindowText, SystemColor::secondaryLabel());
        appBox->setPalette(fixed);
    };
    const QString home = m_store.roots().home;
    const QString shortApp = ProgramsPageModel::shortPath(m_plan.app.path, home);
    if (ProgramRemoval::kind(m_plan.app) != ProgramRemoval::Kind::trash) {
        // The package manager removes the application itself; only leftovers come below.
    } else if (m_plan.app.path.endsWith(QLatin1String(".desktop"))) {
        fixedRow(ProgramScan::fileName(m_plan.app.path), QStringLiteral("Masaüstü girdisi · ") + shortApp,
                 m_plan.app.path);
        for (const QString &item : m_plan.trashItems) {
            if (item != m_plan.app.path)
                fixedRow(ProgramScan::fileName(item),
                         QStringLiteral("Program · ") + ProgramsPageModel::shortPath(item, home), item);
        }
    } else {
        fixedRow(m_plan.app.name + QStringLiteral(".app"), QStringLiteral("Uygulama · ") + shortApp,
                 m_plan.app.path);
    }
    for (const LeftoverItem &item : userItems()) {
        QCheckBox *box = nullptr;
        rows->addWidget(row(item.name(), item.certain, item.reason,
                            item.category + QStringLiteral(" · ") +
                                ProgramsPageModel::shortPath(item.path, m_store.roots().home),
                            QStringLiteral("Eşleşme: ") + item.reason, item.path, &box));
        box->setChecked(m_selected.contains(item.path));
        connect(box, &QCheckBox::toggled, this, [this, path = item.path](bool on) {
            if (on)
                m_selected.insert(path);
            else
                m_selected.remove(path);
            refresh();
        });
        m_boxes.insert(item.path, box);
    }
    if (userItems().isEmpty()) {
        auto *none =
            ProgramsWidgets::text(QStringLiteral("Kullanıcı klasörlerinde artık bulunmadı."), 11.5, true);
        none->setObjectName(QStringLiteral("noUserItems"));
        none->setContentsMargins(Spacing::s, Spacing::s, Spacing::s, Spacing::s);
        rows->addWidget(none);
    }
    rows->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // the list's ground shows through
    const int wanted = content->sizeHint().height();
    m_itemsHeight = std::clamp(wanted, 120, 260);
    scroll->setFixedHeight(m_itemsHeight);
    m_itemsScroll = scroll;
    groundLayout->addWidget(scroll);
    column->addWidget(ground);
    return holder;
}

QWidget *UninstallSheet::adminSection()
{
    auto *section = new RoundedGround(Qt::transparent, SystemColor::separator());
    section->setObjectName(QStringLiteral("adminSection"));
    auto *box = new QVBoxLayout(section);
    box->setContentsMargins(Spacing::s + 2, Spacing::s + 2, Spacing::s + 2, Spacing::s + 2);
    box->setSpacing(4);
    auto *header = new QHBoxLayout;
    header->setSpacing(Spacing::s);
    header->addWidget(
        ProgramsWidgets::symbol(QStringLiteral("lock"), SystemColor::secondaryLabel(), 12, section));
    auto *caption =
        ProgramsWidgets::text(QStringLiteral("Sistem klasörlerinde (yönetici gerekir)"), 12, true);
    caption->points(12, QFont::DemiBold);
    header->addWidget(caption);
    header->addStretch(1);
    QPushButton *copy = smallButton(QStringLiteral("Komutu Kopyala"));
    copy->setObjectName(QStringLiteral("copyAdminCommand"));
    connect(copy, &QPushButton::clicked, this,
            [this] { ProgramActions::copyStringToPasteboard(m_pasteboard, shownCommand()); });
    header->addWidget(copy);
    QPushButton *remove = smallButton(QStringLiteral("Yönetici Olarak Kaldır…"));
    remove->setObjectName(QStringLiteral("removeAsAdmin"));
    const std::optional<QString> purge =
        ProgramsPageModel::purgeNotice(adminItems(), m_plan.app.package.value_or(QString()));
    remove->setToolTip(
        purge ? QStringLiteral("Yönetici parolası sorulur (pkexec); paket yapılandırması silinir, "
                               "öbür öğeler Çöp Sepeti'ne taşınır")
              : QStringLiteral("Yönetici parolası sorulur (pkexec); öğeler Çöp Sepeti'ne taşınır"));
    connect(remove, &QPushButton::clicked, this, [this] {
        if (!m_adminSelected.isEmpty())
            m_store.removeAdminItems(chosenAdminItems());
    });
    m_removeAsAdmin = remove;
    header->addWidget(remove);
    box->addLayout(header);
    for (const LeftoverItem &item : adminItems()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *tick = new QCheckBox;
        tick->setObjectName(QStringLiteral("adminItemBox"));
        tick->setChecked(m_adminSelected.contains(item.path));
        row->addWidget(tick);
        auto *line = ProgramsWidgets::text(item.category + QStringLiteral(": ") + item.path, 10.5, true);
        line->setFont(ProgramsWidgets::monoFont(10.5));
        line->cutInMiddle();
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->setToolTip(item.path + QStringLiteral("\nEşleşme: ") + item.reason);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->setObjectName(QStringLiteral("adminItem"));
        row->addWidget(line, 1);
        if (!item.certain) {
            auto *chip = new Chip(QStringLiteral("Emin değil"), SystemColor::orange());
            chip->setToolTip(item.reason);
            row->addWidget(chip);
        }
        box->addLayout(row);
        m_boxes.insert(item.path, tick);
        // A purge takes every configuration file of the package: its rows are ticked together.
        connect(tick, &QCheckBox::toggled, this, [this, item](bool on) {
            for (const LeftoverItem &other : adminItems()) {
                if (other.path != item.path && (item.package.isEmpty() || other.package != item.package))
                    continue;
                if (on)
                    m_adminSelected.insert(other.path);
                else
                    m_adminSelected.remove(other.path);
                if (QCheckBox *box = m_boxes.value(other.path); box && box->isChecked() != on)
                    box->setChecked(on);
            }
            refresh();
        });
    }
    if (purge) {
        auto *note = ProgramsWidgets::text(*purge, 10.5, true);
        note->wrap();
        note->setObjectName(QStringLiteral("purgeNotice"));
        box->addWidget(note);
    }
    m_lastCommand = ProgramsWidgets::text(QString(), 10);
    m_lastCommand->setFont(ProgramsWidgets::monoFont(10));
    m_lastCommand->color(SystemColor::orange()).maxLines(3);
    m_lastCommand->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lastCommand->setObjectName(QStringLiteral("lastAdminCommand"));
    box->addWidget(m_lastCommand);
    return section;
}

QWidget *UninstallSheet::footer()
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::s);
    m_total = ProgramsWidgets::text(QString(), 11.5, true);
    m_total->tabularDigits();
    m_total->setObjectName(QStringLiteral("uninstallTotal"));
    row->addWidget(m_total);
    row->addStretch(1);
    m_progress = new ProgramsSpinner;
    row->addWidget(m_progress);
    QPushButton *cancel = ProgramsWidgets::button(QStringLiteral("Vazgeç"));
    cancel->setObjectName(QStringLiteral("cancelUninstall"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    switch (ProgramRemoval::kind(m_plan.app)) {
    case ProgramRemoval::Kind::trash:
        m_move = Buttons::prominent(QStringLiteral("Çöp Sepeti'ne Taşı"));
        break;
    case ProgramRemoval::Kind::package:
        m_move = Buttons::prominent(QStringLiteral("Paketi Kaldır…"));
        break;
    case ProgramRemoval::Kind::flatpak:
        m_move = Buttons::prominent(QStringLiteral("Flatpak'i Kaldır…"));
        break;
    }
    m_move->setObjectName(QStringLiteral("moveToTrash"));
    connect(m_move, &QPushButton::clicked, this, &UninstallSheet::moveToTrash);
    row->addWidget(m_move);
    return holder;
}

void UninstallSheet::refresh()
{
    m_runningNotice->setVisible(m_running.has_value());
    const bool fullDiskAccess = m_store.fullDiskAccess();
    for (auto it = m_sizes.constBegin(); it != m_sizes.constEnd(); ++it)
        it.value()->setText(ProgramsPageModel::sheetSizeText(m_plan.sizes, it.key(), fullDiskAccess));
    m_total->setText(ProgramsPageModel::sheetTotalText(m_plan, m_selected));
    m_progress->setVisible(m_working);
    m_move->setEnabled(!m_working && !m_running);
    if (m_removeAsAdmin)
        m_removeAsAdmin->setEnabled(!m_adminSelected.isEmpty());
    if (m_lastCommand) {
        const bool show = m_store.isTestMode() && m_store.lastCommand();
        m_lastCommand->setVisible(show);
        m_lastCommand->setText(show ? *m_store.lastCommand() : QString());
    }
    // 620 points wide; the height follows the content (wrapped notices included).
    const auto contentHeight = [this] {
        layout()->activate();
        return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(620) : sizeHint().height();
    };
    if (m_itemsScroll)
        m_itemsScroll->setFixedHeight(m_itemsHeight);
    int height = contentHeight();
    // On a short window the list gives up rows (it scrolls) so the sheet still fits.
    const QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    if (host && m_itemsScroll && height > host->height() - Spacing::l) {
        m_itemsScroll->setFixedHeight(std::max(72, m_itemsHeight - (height - (host->height() - Spacing::l))));
        height = contentHeight();
    }
    setFixedHeight(height);
}

void UninstallSheet::moveToTrash()
{
    if (m_working || m_running)
        return;
    m_working = true;
    refresh();
    QPointer<UninstallSheet> self(this);
    m_store.uninstall(m_plan, m_selected, [self](int, const QStringList &) {
        if (!self)
            return;
        self->m_working = false;
        self->accept();
    });
}
