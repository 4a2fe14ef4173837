#include "ui/ApplicationChooser.h"

#include "platform/IconTheme.h"
#include "platform/Workspace.h"
#include "shared/TurkishText.h"
#include "ui/Buttons.h"
#include "ui/KitPaint.h"
#include "ui/ScrollStyle.h"
#include "ui/SearchField.h"
#include "ui/Spacing.h"
#include "ui/SystemColor.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kChooserPathRole = Qt::UserRole + 1;
constexpr int kChooserIconSize = 24;

QIcon chooserThemeIcon(const DesktopEntry &entry)
{
    if (entry.icon.startsWith(QLatin1Char('/')) && QFileInfo(entry.icon).isFile())
        return QIcon(entry.icon);
    if (!entry.icon.isEmpty() && QIcon::hasThemeIcon(entry.icon))
        return QIcon::fromTheme(entry.icon);
    return QIcon::fromTheme(QString::fromLatin1(IconTheme::genericApplication));
}

// Every row's icon at the list's one size: an icon whose theme or file has only smaller pictures
// would otherwise be drawn small, and the list starts its name that much further left.
QIcon chooserIcon(const DesktopEntry &entry)
{
    const QIcon source = chooserThemeIcon(entry);
    QIcon sized;
    for (const qreal ratio : {1.0, 2.0}) {
        const QSize side = QSize(kChooserIconSize, kChooserIconSize) * ratio;
        QPixmap picture = source.pixmap(QSize(kChooserIconSize, kChooserIconSize), ratio);
        if (picture.isNull())
            continue;
        if (picture.size() != side) {
            const QPixmap scaled =
                picture.scaled(side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QPixmap canvas(side);
            canvas.fill(Qt::transparent);
            QPainter paint(&canvas);
            paint.drawPixmap((side.width() - scaled.width()) / 2, (side.height() - scaled.height()) / 2, scaled);
            paint.end();
            picture = canvas;
        }
        picture.setDevicePixelRatio(ratio);
        sized.addPixmap(picture);
    }
    return sized;
}

bool chooserMatches(const DesktopEntry &entry, const QString &foldedFilter)
{
    if (foldedFilter.isEmpty())
        return true;
    for (const QString *text : {&entry.name, &entry.genericName, &entry.id})
        if (TurkishText::fold(*text).contains(foldedFilter))
            return true;
    return false;
}

} // namespace

ApplicationChooser::ApplicationChooser(const Dialogs::ApplicationPanel &panel, const XdgDirs &dirs,
                                       QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("applicationChooser"));
    setWindowTitle(panel.title.isEmpty() ? panel.message : panel.title);
    resize(440, 520);

    // What this session would offer: shown in menus, meant for this desktop (OnlyShowIn,
    // NotShowIn), installed (TryExec, Exec), and for a file to open, taking one.
    for (const DesktopEntry &entry : DesktopEntry::all(dirs))
        if (entry.shownInMenu(dirs.desktops) && (!panel.opensFiles || entry.takesFiles()))
            m_entries.append(entry);
    const TurkishText::NameOrder order;
    std::stable_sort(
        m_entries.begin(), m_entries.end(), [&order](const DesktopEntry &a, const DesktopEntry &b) {
            return order.compare(a.name.isEmpty() ? a.id : a.name, b.name.isEmpty() ? b.id : b.name) < 0;
        });

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(Spacing::l, Spacing::l, Spacing::l, Spacing::l);
    stack->setSpacing(Spacing::m);
    if (!panel.title.isEmpty()) {
        auto *title = new QLabel(panel.title, this);
        title->setTextFormat(Qt::PlainText);
        QFont font = title->font();
        font.setPointSizeF(KitPaint::font(15).pointSizeF());
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        stack->addWidget(title);
    }
    if (!panel.message.isEmpty()) {
        auto *message = new QLabel(panel.message, this);
        message->setObjectName(QStringLiteral("applicationChooserMessage"));
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        stack->addWidget(message);
    }

    m_filter = new SearchField(QStringLiteral("Ara"), this);
    m_filter->setObjectName(QStringLiteral("applicationChooserFilter"));
    stack->addWidget(m_filter);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("applicationChooserList"));
    m_list->setIconSize(QSize(kChooserIconSize, kChooserIconSize));
    m_list->setUniformItemSizes(true);
    ScrollStyle::apply(m_list); // the pages' thin bars, not the desktop style's square ones
    m_list->setSelectionMode(panel.allowsMultipleSelection ? QAbstractItemView::ExtendedSelection
                                                           : QAbstractItemView::SingleSelection);
    m_list->installEventFilter(this);
    stack->addWidget(m_list, 1);

    m_empty = new QLabel(QStringLiteral("Uygulama bulunamadı."), this);
    m_empty->setObjectName(QStringLiteral("applicationChooserEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    QPalette muted = m_empty->palette();
    muted.setColor(QPalette::WindowText, SystemColor::secondaryLabel());
    m_empty->setPalette(muted);
    stack->addWidget(m_empty);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::s);
    buttons->addStretch(1);
    QPushButton *cancel = Buttons::standard(QStringLiteral("Vazgeç"), this);
    cancel->setObjectName(QStringLiteral("applicationChooserCancel"));
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    m_choose = Buttons::prominent(panel.prompt.isEmpty() ? QStringLiteral("Aç") : panel.prompt,
                                  Buttons::Size::regular, this);
    m_choose->setObjectName(QStringLiteral("applicationChooserChoose"));
    m_choose->setDefault(true);
    buttons->addWidget(m_choose);
    stack->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_choose, &QPushButton::clicked, this, [this] {
        if (!chosen().isEmpty())
            accept();
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, &ApplicationChooser::updateChoose);
    connect(m_filter, &SearchField::textChanged, this, [this] { refill(); });
    refill();
    m_list->setFocus(Qt::OtherFocusReason);
}

std::optional<QStringList> ApplicationChooser::run(const Dialogs::ApplicationPanel &panel,
                                                   const Workspace &workspace)
{
    ApplicationChooser chooser(panel, workspace.xdgDirs(), QApplication::activeWindow());
    chooser.setWindowModality(Qt::ApplicationModal);
    if (chooser.exec() != QDialog::Accepted || chooser.chosen().isEmpty())
        return std::nullopt;
    return chooser.chosen();
}

void ApplicationChooser::setFilter(const QString &text)
{
    m_filter->setText(text);
    refill();
}

QStringList ApplicationChooser::shownEntries() const
{
    QStringList paths;
    for (int i = 0; i < m_list->count(); ++i)
        paths.append(m_list->item(i)->data(kChooserPathRole).toString());
    return paths;
}

QStringList ApplicationChooser::chosen() const
{
    QStringList paths;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected())
            paths.append(m_list->item(i)->data(kChooserPathRole).toString());
    return paths;
}

bool ApplicationChooser::eventFilter(QObject *watched, QEvent *event)
{
    // The filter never takes the focus by itself; typing in the list goes to it all the same.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && key->key() == Qt::Key_Backspace && !m_filter->text().isEmpty()) {
            setFilter(m_filter->text().chopped(1));
            return true;
        }
        if (plain && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            setFilter(m_filter->text() + key->text());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ApplicationChooser::refill()
{
    const QStringList kept = chosen();
    const QString folded = TurkishText::fold(m_filter->text().trimmed());
    m_list->clear();
    for (const DesktopEntry &entry : std::as_const(m_entries)) {
        if (!chooserMatches(entry, folded))
            continue;
        auto *item =
            new QListWidgetItem(chooserIcon(entry), entry.name.isEmpty() ? entry.id : entry.name, m_list);
        item->setData(kChooserPathRole, entry.path);
        if (!entry.comment.isEmpty())
            item->setToolTip(entry.comment);
        item->setSelected(kept.contains(entry.path));
    }
    // One left after filtering is the one meant: Return opens it.
    if (m_list->count() == 1)
        m_list->item(0)->setSelected(true);
    if (QListWidgetItem *current = m_list->selectedItems().value(0))
        m_list->setCurrentItem(current, QItemSelectionModel::NoUpdate);
    m_list->setVisible(m_list->count() > 0);
    m_empty->setVisible(m_list->count() == 0);
    updateChoose();
}

void ApplicationChooser::updateChoose()
{
    m_choose->setEnabled(!chosen().isEmpty());
}
