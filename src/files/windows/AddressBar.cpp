#include "files/windows/AddressBar.h"
#include "files/windows/BrowserRules.h"

#include "files/engine/VolumeStore.h"
#include "platform/FileSystem.h"
#include "platform/UserDirs.h"
#include "ui/Symbols.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <algorithm>

namespace {

constexpr char addressBarTag[] = "crumbTag";

QColor addressBarSecondary(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.55);
    return color;
}

QString addressBarJoin(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? QString(folder + name)
                                             : QString(folder + QLatin1Char('/') + name);
}

QString addressBarParent(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

CrumbButton::CrumbButton(const QString &title, QWidget *parent) : QPushButton(title, parent)
{
    setFlat(true);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    restyle();
}

void CrumbButton::setLast(bool last)
{
    m_isLast = last;
    restyle();
}

QSize CrumbButton::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 12 + 10, 22};
}

void CrumbButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    restyle();
    QPushButton::enterEvent(event);
}

void CrumbButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    restyle();
    QPushButton::leaveEvent(event);
}

void CrumbButton::restyle()
{
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(m_isLast ? QFont::Medium : QFont::Normal);
    setFont(font);
    const QColor text = m_isLast ? palette().color(QPalette::WindowText) : addressBarSecondary(palette());
    QColor back = palette().color(QPalette::WindowText);
    back.setAlphaF(m_hover ? 0.08 : 0.0);
    setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 4px; padding: 0 5px; color: %1; "
                                 "background: %2; }")
                      .arg(text.name(QColor::HexArgb), back.name(QColor::HexArgb)));
}

AddressBar::AddressBar(const VolumeStore &volumes, QWidget *parent) : QWidget(parent), m_volumes(volumes)
{
    setObjectName(QStringLiteral("files.addressBar"));
    setFixedHeight(28);
    setMinimumWidth(200);
    setMaximumWidth(4000);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(0);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("files.addressIcon"));
    m_icon->setFixedWidth(16);
    layout->addWidget(m_icon);
    layout->addSpacing(4);

    m_crumbsRow = new QWidget(this);
    m_crumbsRow->setObjectName(QStringLiteral("files.crumbs"));
    m_crumbsLayout = new QHBoxLayout(m_crumbsRow);
    m_crumbsLayout->setContentsMargins(0, 0, 0, 0);
    m_crumbsLayout->setSpacing(0);
    m_crumbsLayout->setSizeConstraint(QLayout::SetNoConstraint);
    m_crumbsRow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(m_crumbsRow, 1);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("files.addressField"));
    m_field->setFrame(false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    QFont font = m_field->font();
    font.setPixelSize(13);
    m_field->setFont(font);
    m_field->hide();
    m_field->installEventFilter(this);
    layout->addWidget(m_field, 1);
    layout->addSpacing(4);

    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("files.refresh"));
    m_refresh->setAutoRaise(true);
    m_refresh->setFixedWidth(18);
    m_refresh->setIcon(Symbols::icon(QStringLiteral("arrow.clockwise"), addressBarSecondary(palette()), 11));
    m_refresh->setAccessibleName(QStringLiteral("Yenile"));
    m_refresh->setToolTip(BrowserRules::keyHint(
        QStringLiteral("Yenile"), {BrowserRules::menuShortcut(QStringLiteral("F5")),
                                   BrowserRules::menuShortcut(QStringLiteral("Ctrl+R"))}));
    m_refresh->setFocusPolicy(Qt::NoFocus);
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        if (onRefresh)
            onRefresh();
    });
    layout->addWidget(m_refresh);

    m_overflow = new QToolButton(m_crumbsRow);
    m_overflow->setObjectName(QStringLiteral("files.crumbOverflow"));
    m_overflow->setText(QStringLiteral("…"));
    m_overflow->setAutoRaise(true);
    m_overflow->setToolTip(QStringLiteral("Üst klasörler"));
    m_overflow->setFocusPolicy(Qt::NoFocus);
    m_overflow->hide();
    connect(m_overflow, &QToolButton::clicked, this, [this] {
        QMenu *menu = makeOverflowMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_overflow->mapToGlobal(QPoint(0, m_overflow->height() + 4)));
    });
    m_crumbsLayout->addWidget(m_overflow);
    m_crumbsLayout->addStretch(1);

    applyColors();
}

QList<CrumbButton *> AddressBar::crumbButtons() const
{
    QList<CrumbButton *> buttons;
    for (int i = 0; i < m_crumbsLayout->count(); ++i)
        if (auto *button = qobject_cast<CrumbButton *>(m_crumbsLayout->itemAt(i)->widget()))
            buttons.append(button);
    return buttons;
}

void AddressBar::setURL(const QString &folder)
{
    m_url = folder;
    const QString home = FileSystem::homeFolder();
    const VolumeStore &volumes = m_volumes;
    m_crumbs = Breadcrumbs::crumbs(folder, home, volumes.rootVolumeName(), volumes.volumeNamesByPath(),
                                   UserDirs::current());
    const QString rootPath = m_crumbs.isEmpty() ? QStringLiteral("/") : m_crumbs.first().path;
    m_iconSymbol = rootPath == home                 ? QStringLiteral("house")
                   : rootPath == QLatin1String("/") ? QStringLiteral("internaldrive")
                                                    : QStringLiteral("externaldrive");
    m_icon->setPixmap(Symbols::pixmap(m_iconSymbol, addressBarSecondary(palette()), 12, devicePixelRatioF()));

    // Rebuilt from scratch: overflow first, then a chevron before every crumb but the first.
    while (m_crumbsLayout->count() > 0) {
        QLayoutItem *item = m_crumbsLayout->takeAt(0);
        if (item->widget() && item->widget() != m_overflow)
            item->widget()->deleteLater();
        delete item;
    }
    m_overflow->hide();
    m_crumbsLayout->addWidget(m_overflow);
    for (int i = 0; i < m_crumbs.size(); ++i) {
        if (i > 0) {
            auto *chevron = new QLabel(m_crumbsRow);
            chevron->setProperty(addressBarTag, i);
            QColor tertiary = palette().color(QPalette::WindowText);
            tertiary.setAlphaF(0.3);
            chevron->setPixmap(
                Symbols::pixmap(QStringLiteral("chevron.right"), tertiary, 9, devicePixelRatioF()));
            chevron->setFixedWidth(12);
            chevron->setAlignment(Qt::AlignCenter);
            m_crumbsLayout->addWidget(chevron);
        }
        auto *button = new CrumbButton(m_crumbs[i].title, m_crumbsRow);
        button->setProperty(addressBarTag, i);
        button->setLast(i == m_crumbs.size() - 1);
        connect(button, &QPushButton::clicked, this, [this, i] { crumbTapped(i); });
        m_crumbsLayout->addWidget(button);
    }
    m_crumbsLayout->addStretch(1);
    m_hiddenCount = -1;
    applyFold();
    if (m_editing)
        m_field->setText(folder);
}

int AddressBar::foldCount(const QList<int> &widths, int overflowWidth, int room)
{
    const int n = int(widths.size());
    if (n < 2)
        return 0;
    const int available = room - 58; // the icon's side and the refresh button's side
    for (int h = 0; h <= n - 2; ++h) {
        qint64 total = 12LL * (n - h - 1);
        for (int i = h; i < n; ++i)
            total += widths[i];
        if (h > 0)
            total += overflowWidth + 12;
        if (total <= available)
            return h;
    }
    return n - 1;
}

void AddressBar::applyFold()
{
    if (m_editing || m_crumbs.isEmpty())
        return;
    QList<int> widths;
    for (CrumbButton *button : crumbButtons())
        widths.append(button->sizeHint().width());
    const int h = foldCount(widths, m_overflow->sizeHint().width(), width());
    if (h == m_hiddenCount)
        return;
    m_hiddenCount = h;
    m_overflow->setVisible(h > 0);
    for (int i = 0; i < m_crumbsLayout->count(); ++i) {
        QWidget *widget = m_crumbsLayout->itemAt(i)->widget();
        if (!widget || widget == m_overflow)
            continue;
        widget->setVisible(widget->property(addressBarTag).toInt() >= h);
    }
}

QMenu *AddressBar::makeOverflowMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("files.crumbOverflowMenu"));
    for (int i = std::min<int>(m_hiddenCount, int(m_crumbs.size())) - 1; i >= 0; --i) {
        const Crumb crumb = m_crumbs[i];
        QAction *action = menu->addAction(
            Symbols::icon(QStringLiteral("folder"), addressBarSecondary(palette())), crumb.title);
        action->setData(crumb.path);
        connect(action, &QAction::triggered, this, [this, action] {
            const QVariant path = action->data();
            if (path.typeId() == QMetaType::QString && onCrumb)
                onCrumb(path.toString());
        });
    }
    return menu;
}

void AddressBar::crumbTapped(int index)
{
    if (index >= 0 && index < m_crumbs.size() && onCrumb)
        onCrumb(m_crumbs[index].path);
}

void AddressBar::beginEditing()
{
    m_editing = true;
    m_crumbsRow->hide();
    m_field->show();
    m_field->setText(m_url);
    applyColors();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    setCursor(Qt::IBeamCursor);
}

void AddressBar::endEditing()
{
    if (!m_editing)
        return;
    m_editing = false;
    m_field->hide();
    m_crumbsRow->show();
    applyColors();
    m_hiddenCount = -1;
    applyFold();
    setCursor(Qt::ArrowCursor);
}

std::optional<QString> AddressBar::complete(const QString &text)
{
    const QString home = FileSystem::homeFolder();
    // Only "~" and "~/…" mean the home: "~2" is not the folder beside it whose name goes on.
    const QString working = FileSystem::expandHome(text, home);
    const bool tilde = working != text;
    if (!working.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QString folder;
    QString prefix;
    if (working.endsWith(QLatin1Char('/'))) {
        folder = working;
    } else {
        folder = addressBarParent(working);
        prefix = working.section(QLatin1Char('/'), -1);
    }
    QDir dir(folder);
    if (!dir.exists() || !QFileInfo(folder).isReadable())
        return std::nullopt;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    const QString lowerPrefix = prefix.toLower();
    QStringList candidates;
    for (const QString &name : entries) {
        if (!name.toLower().startsWith(lowerPrefix))
            continue;
        if (name.startsWith(QLatin1Char('.')) && !prefix.startsWith(QLatin1Char('.')))
            continue;
        if (QFileInfo(addressBarJoin(folder, name)).isDir())
            candidates.append(name);
    }
    if (candidates.isEmpty())
        return std::nullopt;
    std::sort(candidates.begin(), candidates.end());
    QString common = candidates.first();
    for (int i = 1; i < candidates.size(); ++i)
        while (!candidates[i].toLower().startsWith(common.toLower()))
            common.chop(1);
    QString result = addressBarJoin(folder, common);
    if (candidates.size() == 1)
        result += QLatin1Char('/');
    if (tilde)
        result = FileSystem::abbreviateHome(result, home);
    return result;
}

void AddressBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyFold();
}

void AddressBar::mousePressEvent(QMouseEvent *event)
{
    if (!m_editing) {
        beginEditing();
        return;
    }
    QWidget::mousePressEvent(event);
}

void AddressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = m_editing ? 1.5 : 0.5;
    QColor background;
    QColor stroke;
    if (m_editing) {
        background = palette().color(QPalette::Base);
        stroke = palette().color(QPalette::Highlight);
    } else {
        background = palette().color(QPalette::WindowText);
        background.setAlphaF(0.08 * 0.18);
        stroke = palette().color(QPalette::Mid);
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 7, 7);
    painter.fillPath(path, background);
    painter.setPen(QPen(stroke, border));
    painter.drawPath(path);
}

void AddressBar::applyColors()
{
    update();
}

bool AddressBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // Losing the focus ends editing without handing the focus on.
        auto *focus = static_cast<QFocusEvent *>(event);
        if (focus->reason() != Qt::PopupFocusReason && focus->reason() != Qt::ActiveWindowFocusReason)
            endEditing();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onNavigate && onNavigate(m_field->text())) {
            endEditing();
            if (onEndEditing)
                onEndEditing();
        }
        return true;
    case Qt::Key_Escape:
        endEditing();
        if (onEndEditing)
            onEndEditing();
        return true;
    case Qt::Key_Tab:
        if (key->modifiers() == Qt::NoModifier) {
            if (const std::optional<QString> completion = complete(m_field->text())) {
                m_field->setText(*completion);
                m_field->end(false);
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}
