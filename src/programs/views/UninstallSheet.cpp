#include "programs/views/UninstallSheet.h"

#include "platform/FileSystem.h"
#include "platform/Pasteboard.h"
#include "programs/ProgramCommands.h"
#include "programs/ProgramFormat.h"
#include "programs/ProgramsPageModel.h"
#include "ui/Spacing.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

UninstallSheet::UninstallSheet(ProgramsStore &store, const ProgramsStore::UninstallPlan &plan,
                               QWidget *parent)
    : QDialog(parent), m_store(store), m_plan(plan)
{
    setObjectName(QStringLiteral("uninstallSheet"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(620);
    for (const LeftoverItem &item : plan.leftovers) {
        if (item.certain && !item.needsAdmin)
            m_selected.insert(item.path);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto *title = new QLabel(QStringLiteral("“%1” kaldırılsın mı?").arg(plan.app.name), this);
    title->setObjectName(QStringLiteral("uninstallTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(15);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    m_items = new QTreeWidget(this);
    m_items->setObjectName(QStringLiteral("uninstallItems"));
    m_items->setHeaderLabels({QStringLiteral("Öğe"), QStringLiteral("Tür"), QStringLiteral("Boyut")});
    m_items->setRootIsDecorated(false);
    m_items->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    auto *bundle = new QTreeWidgetItem(
        m_items, {plan.app.path, QStringLiteral("Uygulama"),
                  ProgramFormat::bytes(plan.sizes.contains(plan.app.path)
                                           ? std::optional<qint64>(plan.sizes.value(plan.app.path))
                                           : std::nullopt)});
    bundle->setFlags(bundle->flags() & ~Qt::ItemIsUserCheckable);
    for (const LeftoverItem &item : plan.leftovers) {
        if (item.needsAdmin)
            continue;
        const QString size = plan.sizes.contains(item.path)
                                 ? ProgramFormat::bytes(plan.sizes.value(item.path))
                             : ProgramsStore::isContainerPath(item.path) && !store.fullDiskAccess()
                                 ? QStringLiteral("izin gerekli")
                                 : QStringLiteral("—");
        auto *row = new QTreeWidgetItem(m_items, {item.path, item.category, size});
        row->setData(0, Qt::UserRole, item.path);
        row->setToolTip(1, item.reason);
        row->setCheckState(0, m_selected.contains(item.path) ? Qt::Checked : Qt::Unchecked);
    }
    connect(m_items, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *row, int) {
        const QString path = row->data(0, Qt::UserRole).toString();
        if (path.isEmpty())
            return;
        if (row->checkState(0) == Qt::Checked)
            m_selected.insert(path);
        else
            m_selected.remove(path);
        refresh();
    });
    layout->addWidget(m_items, 1);

    const QList<LeftoverItem> admin = adminItems();
    if (!admin.isEmpty()) {
        auto *section = new QFrame(this);
        section->setObjectName(QStringLiteral("adminSection"));
        section->setFrameShape(QFrame::StyledPanel);
        auto *box = new QVBoxLayout(section);
        box->setContentsMargins(10, 10, 10, 10);
        box->setSpacing(4);
        auto *header = new QHBoxLayout;
        auto *caption = new QLabel(QStringLiteral("Sistem klasörlerinde (yönetici gerekir)"), section);
        header->addWidget(caption);
        header->addStretch(1);
        auto *copy = new QPushButton(QStringLiteral("Komutu Kopyala"), section);
        copy->setObjectName(QStringLiteral("copyAdminCommand"));
        connect(copy, &QPushButton::clicked, this, [this] {
            Pasteboard::general().clearContents();
            Pasteboard::general().setString(shownCommand());
        });
        auto *remove = new QPushButton(QStringLiteral("Yönetici Olarak Kaldır…"), section);
        remove->setObjectName(QStringLiteral("removeAsAdmin"));
        remove->setToolTip(QStringLiteral("macOS yönetici parolası sorar; öğeler Çöp Sepeti'ne taşınır"));
        connect(remove, &QPushButton::clicked, this, [this] {
            QStringList paths;
            for (const LeftoverItem &item : adminItems())
                paths << item.path;
            m_store.removeAdminItems(paths);
        });
        header->addWidget(copy);
        header->addWidget(remove);
        box->addLayout(header);
        for (const LeftoverItem &item : admin) {
            auto *line = new QLabel(item.category + QStringLiteral(": ") + item.path, section);
            line->setTextInteractionFlags(Qt::TextSelectableByMouse);
            line->setWordWrap(false);
            box->addWidget(line);
        }
        m_lastCommand = new QLabel(section);
        m_lastCommand->setObjectName(QStringLiteral("lastAdminCommand"));
        m_lastCommand->setStyleSheet(QStringLiteral("color: orange;"));
        m_lastCommand->setWordWrap(true);
        m_lastCommand->setTextInteractionFlags(Qt::TextSelectableByMouse);
        box->addWidget(m_lastCommand);
        layout->addWidget(section);
    }

    if (plan.app.caskToken) {
        auto *cask = new QLabel(ProgramCommands::caskUninstall(*plan.app.caskToken), this);
        cask->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(cask);
    }

    auto *footer = new QHBoxLayout;
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("uninstallTotal"));
    footer->addWidget(m_total);
    footer->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Vazgeç"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_move = new QPushButton(QStringLiteral("Çöp Sepeti'ne Taşı"), this);
    m_move->setObjectName(QStringLiteral("moveToTrash"));
    m_move->setDefault(true);
    connect(m_move, &QPushButton::clicked, this, &UninstallSheet::moveToTrash);
    footer->addWidget(cancel);
    footer->addWidget(m_move);
    layout->addLayout(footer);

    connect(&m_store, &ProgramsStore::changed, this, &UninstallSheet::refresh);
    refresh();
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

QString UninstallSheet::shownCommand() const
{
    QStringList paths;
    for (const LeftoverItem &item : adminItems())
        paths << item.path;
    return ProgramsPageModel::shownAdminCommand(paths, FileSystem::homeFolder());
}

void UninstallSheet::setRunning(bool running)
{
    m_running = running;
    refresh();
}

void UninstallSheet::refresh()
{
    qint64 total = m_plan.sizes.value(m_plan.app.path);
    for (const QString &path : m_selected)
        total += m_plan.sizes.value(path);
    m_total->setText(QStringLiteral("Toplam: ") + ProgramFormat::bytes(total));
    m_move->setEnabled(!m_working && !m_running);
    m_move->setToolTip(m_running ? QStringLiteral("Uygulama çalışıyor; önce kapatın.") : QString());
    if (m_lastCommand) {
        const bool show = m_store.isTestMode() && m_store.lastCommand();
        m_lastCommand->setVisible(show);
        m_lastCommand->setText(show ? *m_store.lastCommand() : QString());
    }
}

void UninstallSheet::moveToTrash()
{
    m_working = true;
    refresh();
    QPointer<UninstallSheet> self(this);
    m_store.uninstall(m_plan, m_selected, [self](int, const QStringList &) {
        if (self)
            self->accept();
    });
}
