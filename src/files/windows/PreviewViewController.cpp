#include "files/windows/PreviewViewController.h"

#include "files/engine/FileFormat.h"
#include "files/engine/IconCache.h"
#include "platform/Dispatch.h"
#include "platform/views/FilePreviewView.h"
#include "ui/KitLabel.h"
#include "ui/Symbols.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

PreviewViewController::PreviewViewController(const Workspace &workspace, QObject *parent)
    : QObject(parent), m_workspace(workspace)
{
}

PreviewViewController::~PreviewViewController()
{
    delete m_view;
}

QWidget *PreviewViewController::view()
{
    if (m_view)
        return m_view;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("files.preview"));
    m_view->setMinimumWidth(240);
    m_view->setMaximumWidth(520);
    auto *stack = new QStackedLayout(m_view);
    stack->setStackingMode(QStackedLayout::StackAll);
    m_info = new QWidget(m_view);
    auto *layout = new QVBoxLayout(m_info);
    layout->setSpacing(8);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setAlignment(Qt::AlignCenter);
    m_icon = new QLabel(m_info);
    m_icon->setFixedSize(96, 96);
    m_icon->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(m_info);
    m_title->setObjectName(QStringLiteral("files.previewTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    auto *detail = new KitLabel(QString(), m_info);
    detail->points(11).tone(KitLabel::Tone::secondary).wrap();
    m_detail = detail;
    m_detail->setObjectName(QStringLiteral("files.previewDetail"));
    m_detail->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_detail);
    stack->addWidget(m_info);
    showInfo(placeholder, QIcon(), QString());
    return m_view;
}

void PreviewViewController::showInfo(const QString &title, const QIcon &icon, const QString &detail)
{
    m_title->setText(title);
    QFont font = m_title->font();
    font.setPixelSize(icon.isNull() ? 12 : 13);
    font.setWeight(icon.isNull() ? QFont::Normal : QFont::DemiBold);
    m_title->setFont(font);
    QPalette palette = m_title->palette();
    QColor color = m_view->palette().color(QPalette::WindowText);
    if (icon.isNull())
        color.setAlphaF(0.55);
    palette.setColor(QPalette::WindowText, color);
    m_title->setPalette(palette);
    m_icon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(96, 96));
    m_icon->setVisible(!icon.isNull());
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
}

void PreviewViewController::show(const QList<FileItemPtr> &items)
{
    const quint64 generation = ++m_pending;
    QPointer<PreviewViewController> weak(this);
    Dispatch::mainAfter(debounce, [weak, generation, items] {
        if (weak && weak->m_pending == generation)
            weak->render(items);
    });
}

void PreviewViewController::render(const QList<FileItemPtr> &items)
{
    if (!m_view)
        return;
    ++m_renders;
    if (items.size() == 1 && !items.first()->isDirectory) {
        const FileItemPtr &item = items.first();
        if (m_shownURL == item->url())
            return;
        m_shownURL = item->url();
        if (!m_ql) {
            m_ql = new FilePreviewView(m_view);
            static_cast<QStackedLayout *>(m_view->layout())->addWidget(m_ql);
        }
        m_ql->show();
        m_info->hide();
        m_ql->setPreviewItem(item->path(),
                             FileFormat::size(item->size) + QStringLiteral(" · ") + FileFormat::date(item->modified));
        return;
    }
    m_shownURL.reset();
    if (m_ql) {
        m_ql->setPreviewItem(std::nullopt);
        m_ql->hide();
    }
    m_info->show();
    if (items.isEmpty()) {
        showInfo(placeholder, QIcon(), QString());
    } else if (items.size() == 1) {
        const FileItemPtr &item = items.first();
        showInfo(item->name, IconCache::icon(*item, m_workspace),
                 QStringLiteral("Klasör · ") + FileFormat::date(item->modified));
    } else {
        qint64 total = 0;
        for (const FileItemPtr &item : items)
            if (!item->isDirectory)
                total += item->size;
        const QColor tint = m_view->palette().color(QPalette::Highlight);
        showInfo(QString::number(items.size()) + QStringLiteral(" öğe seçildi"),
                 Symbols::icon(QStringLiteral("folder"), tint, 96),
                 total > 0 ? FileFormat::size(total) : QString());
    }
}

QString PreviewViewController::title() const
{
    return m_title && m_info->isVisibleTo(m_view) ? m_title->text() : QString();
}

QString PreviewViewController::detail() const
{
    return m_detail && m_detail->isVisibleTo(m_view) ? m_detail->text() : QString();
}

bool PreviewViewController::hasIcon() const
{
    return m_icon && m_icon->isVisibleTo(m_view);
}

void PreviewViewController::tearDown()
{
    ++m_pending;
    if (m_ql) {
        m_ql->close();
        delete m_ql;
        m_ql = nullptr;
    }
}
