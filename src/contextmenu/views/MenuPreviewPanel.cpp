#include "contextmenu/views/MenuPreviewPanel.h"

#include "contextmenu/ContextMenuStore.h"
#include "contextmenu/views/FileIcon.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

using PreviewRow = ContextMenuPageModel::PreviewRow;

constexpr int kPreviewMainWidth = 200;
constexpr int kPreviewSubWidth = 172;
constexpr int kPreviewSubTop = 52;
constexpr int kPreviewRowHeight = 21;
constexpr int kPreviewSeparatorHeight = 9;
constexpr int kPreviewMenuPadding = 5;

int previewMenuHeight(const QList<PreviewRow> &rows)
{
    int h = 2 * kPreviewMenuPadding;
    for (const PreviewRow &r : rows)
        h += r.kind == PreviewRow::Kind::separator ? kPreviewSeparatorHeight : kPreviewRowHeight;
    return h;
}

void previewPaintMenu(QPainter &p, const QRectF &frame, const QList<PreviewRow> &rows)
{
    const QPainterPath shape = KitPaint::roundedRect(frame, 8);
    // A soft shadow: black at 0.18, radius 8, 3 down.
    for (int i = 8; i >= 1; --i) {
        QColor c(0, 0, 0, int(255 * 0.18 / 8.0 * (9 - i) / 4.5));
        p.fillPath(KitPaint::roundedRect(
                       frame.translated(0, 3).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), 8 + i / 2.0),
                   c);
    }
    p.fillPath(shape, SystemColor::controlBackground());
    p.setPen(QPen(SystemColor::withOpacity(SystemColor::primary(), 0.12), 1));
    p.drawPath(KitPaint::roundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 8));

    qreal y = frame.top() + kPreviewMenuPadding;
    const qreal left = frame.left() + kPreviewMenuPadding;
    const qreal width = frame.width() - 2 * kPreviewMenuPadding;
    QFont font = KitPaint::font(12.5);
    p.setFont(font);
    for (const PreviewRow &row : rows) {
        if (row.kind == PreviewRow::Kind::separator) {
            p.fillRect(QRectF(left + 6, y + 4, width - 12, 1), SystemColor::separator());
            y += kPreviewSeparatorHeight;
            continue;
        }
        const QRectF r(left, y, width, kPreviewRowHeight);
        if (row.highlighted)
            p.fillPath(KitPaint::roundedRect(r, 4), SystemColor::accent());
        const QColor fg = row.highlighted ? QColor(Qt::white)
                          : row.system    ? SystemColor::secondaryLabel()
                                          : SystemColor::label();
        const QRectF slot(r.left() + 6, r.top() + (kPreviewRowHeight - 14) / 2.0, 14, 14);
        if (row.iconExt) {
            if (const std::optional<QIcon> icon = FileIcon::icon(row.iconExt))
                icon->paint(&p, slot.toRect());
        } else if (!row.symbol.isEmpty()) {
            p.drawPixmap(QRectF(slot.left() + 1.5, slot.top() + 1.5, 11, 11),
                         Symbols::pixmap(row.symbol, fg, 11, p.device()->devicePixelRatioF()), QRectF());
        }
        p.setPen(fg);
        const QRectF text(slot.right() + 7, r.top(), r.width() - 6 - 15 - 6 - 6 - (row.submenu ? 14 : 0),
                          r.height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(font).elidedText(row.title, Qt::ElideRight, text.width()));
        if (row.submenu) {
            p.drawPixmap(
                QRectF(r.right() - 6 - 9, r.top() + 6, 9, 9),
                Symbols::pixmap(QStringLiteral("chevron.right"), fg, 9, p.device()->devicePixelRatioF()),
                QRectF());
        }
        y += kPreviewRowHeight;
    }
}

} // namespace

class MenuPreviewPanel::Stage : public QWidget
{
public:
    QList<PreviewRow> main;
    QList<PreviewRow> sub;

    void update(QList<PreviewRow> m, QList<PreviewRow> s)
    {
        main = std::move(m);
        sub = std::move(s);
        const int h =
            std::max(previewMenuHeight(main), sub.isEmpty() ? 0 : kPreviewSubTop + previewMenuHeight(sub));
        setMinimumHeight(h + 2 * Spacing::m);
        setMinimumWidth(kPreviewMainWidth + 2 + kPreviewSubWidth + 2 * Spacing::m);
        QWidget::update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(KitPaint::roundedRect(QRectF(rect()), 10),
                   SystemColor::withOpacity(SystemColor::primary(), 0.035));
        previewPaintMenu(p, QRectF(Spacing::m, Spacing::m, kPreviewMainWidth, previewMenuHeight(main)), main);
        if (!sub.isEmpty())
            previewPaintMenu(p,
                             QRectF(Spacing::m + kPreviewMainWidth + 2, Spacing::m + kPreviewSubTop,
                                    kPreviewSubWidth, previewMenuHeight(sub)),
                             sub);
    }
};

MenuPreviewPanel::MenuPreviewPanel(ContextMenuStore &store, QWidget *parent)
    : Panel(18, parent), m_store(store), m_stage(new Stage)
{
    setObjectName(QStringLiteral("contextmenu.preview"));
    auto *header = new QHBoxLayout;
    auto *title = new KitLabel(QStringLiteral("Önizleme"));
    title->points(13, QFont::DemiBold);
    auto *hint = new KitLabel(QStringLiteral("Klasörün boş yerine sağ tık"));
    hint->points(11).tone(KitLabel::Tone::secondary);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(hint);
    body()->addLayout(header);
    body()->addSpacing(Spacing::s + 4);
    body()->addWidget(m_stage);
    connect(&m_store, &ContextMenuStore::changed, this, &MenuPreviewPanel::refresh);
    refresh();
}

void MenuPreviewPanel::refresh()
{
    m_stage->update(ContextMenuPageModel::previewMainMenu(m_store.config()),
                    ContextMenuPageModel::previewSubmenu(m_store.config(), m_store.templates() + m_store.desktopTemplates()));
}

const QList<ContextMenuPageModel::PreviewRow> &MenuPreviewPanel::mainRows() const
{
    return m_stage->main;
}

const QList<ContextMenuPageModel::PreviewRow> &MenuPreviewPanel::submenuRows() const
{
    return m_stage->sub;
}
