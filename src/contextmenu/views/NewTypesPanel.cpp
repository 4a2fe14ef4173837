#include "contextmenu/views/NewTypesPanel.h"

#include "contextmenu/ContextMenuPageModel.h"
#include "contextmenu/ContextMenuStore.h"
#include "contextmenu/views/FileIcon.h"
#include "contextmenu/views/PanelParts.h"
#include "ui/AdaptiveGrid.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/Spacing.h"
#include "ui/Switch.h"
#include "ui/SystemColor.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QWidget *newTypeRow(ContextMenuStore &store, const DetectedType &item)
{
    const bool shown = store.isNewTypeEnabled(item);
    const ContextMenuPageModel::TypeRowLook look = ContextMenuPageModel::typeRowLook(item, shown);
    auto *row = new PanelParts::TintedRow;
    row->setObjectName(QStringLiteral("contextmenu.type.") + item.type.id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(Spacing::s, 5, Spacing::s, 5);
    layout->setSpacing(Spacing::s + 2);
    if (const std::optional<QIcon> icon = FileIcon::icon(item.type.ext)) {
        auto *image = new QLabel;
        image->setPixmap(icon->pixmap(22, 22));
        if (look.dimmed) {
            auto *effect = new QGraphicsOpacityEffect(image);
            effect->setOpacity(0.45);
            image->setGraphicsEffect(effect);
        }
        layout->addWidget(image);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *title = new KitLabel(item.type.title);
    title->points(12.5).tone(look.dimmed ? KitLabel::Tone::secondary : KitLabel::Tone::primary).maxLines(2);
    auto *file = new KitLabel(item.type.fileName());
    file->points(10.5).tone(KitLabel::Tone::secondary).cutInMiddle();
    file->setToolTip(item.type.fileName());
    texts->addWidget(title);
    texts->addWidget(file);
    layout->addLayout(texts, 1);
    layout->addSpacing(Spacing::xs);
    if (!look.chip.isEmpty()) {
        auto *chip =
            new Chip(look.chip, look.chipGreen ? SystemColor::green() : SystemColor::secondaryLabel(),
                     look.chipGreen ? QStringLiteral("checkmark") : QString());
        chip->setObjectName(QStringLiteral("chip"));
        layout->addWidget(chip);
    }
    auto *toggle = new Switch(shown);
    toggle->setObjectName(QStringLiteral("switch"));
    toggle->setToolTip(look.help);
    layout->addWidget(toggle);
    QObject::connect(toggle, &Switch::toggled, row, [&store, item](bool on) { store.setNewType(item, on); });
    return row;
}

} // namespace

NewTypesPanel::NewTypesPanel(ContextMenuStore &store, QWidget *parent) : Panel(18, parent), m_store(store)
{
    setObjectName(QStringLiteral("contextmenu.types"));
    auto *title = new KitLabel(QStringLiteral("Yeni ▸ türleri"));
    title->points(13, QFont::DemiBold);
    auto *detail = new KitLabel(QStringLiteral("Kurulu uygulamalara göre otomatik bulunur. Kurulu olmayan "
                                               "bir türü “Yine de göster” ile ekleyebilirsin."));
    detail->points(11).tone(KitLabel::Tone::secondary).wrap();
    body()->addWidget(title);
    body()->addSpacing(2);
    body()->addWidget(detail);
    body()->addSpacing(Spacing::s + 4);
    connect(&m_store, &ContextMenuStore::changed, this, &NewTypesPanel::refresh);
    refresh();
}

void NewTypesPanel::refresh()
{
    // Drawn again only when what the rows show has changed.
    QString shown;
    for (const DetectedType &d : m_store.detected())
        shown += d.type.id + QLatin1Char(d.available ? '+' : '-') + d.app.value_or(QString()) +
                 QLatin1Char(m_store.isNewTypeEnabled(d) ? '1' : '0') + QLatin1Char('|');
    if (m_sections && shown == m_shown)
        return;
    m_shown = shown;
    PanelParts::retireLater(m_sections);
    m_sections = new QWidget;
    m_sections->setObjectName(QStringLiteral("contextmenu.types.sections"));
    auto *column = new QVBoxLayout(m_sections);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::s + 4);
    for (NewFileGroup group : NewFileGroups::allCases()) {
        QList<DetectedType> rows;
        for (const DetectedType &d : m_store.detected())
            if (d.type.group == group)
                rows.append(d);
        if (rows.isEmpty())
            continue;
        auto *caption = new KitLabel(ContextMenuPageModel::groupCaption(group));
        caption->setObjectName(QStringLiteral("caption"));
        caption->points(10, QFont::DemiBold).tone(KitLabel::Tone::secondary);
        caption->setContentsMargins(0, Spacing::xs, 0, 0);
        column->addWidget(caption);
        auto *gridHost = new QWidget;
        auto *grid = new AdaptiveGrid(300, Spacing::s, gridHost);
        grid->setRowSpacing(Spacing::xs);
        grid->setContentsMargins(0, 0, 0, 0);
        for (const DetectedType &d : rows)
            grid->addWidget(newTypeRow(m_store, d));
        column->addWidget(gridHost);
    }
    body()->addWidget(m_sections);
    m_sections->setVisible(column->count() > 0); // once parented, or it maps as a window

}
